// The progress-statement commands of the dispatcher: the estimate turned into a
// progress statement and back, the next statement saved under a new name, and
// the progress percentage of minute lines.
#pragma once

namespace mainwindow {

struct Command;

// "ID_TrackToTrack": the next progress statement, saved under a new name.
void NextStatementCommand(const Command& c);
// "ID_TransformTracking": the estimate turned into a progress statement.
void TransformTrackingCommand(const Command& c);
// "ID_BoutonSituationSuivante": the next statement of a statement, else the conversion.
void NextStatementButtonCommand(const Command& c);
// "ID_TransformEstimate": a progress statement turned back into an estimate.
void TransformEstimateCommand(const Command& c);

// "ID_Reach100": the progress percentage of minute lines; in the minute view after the undo point is closed.
void Reach100Command(const Command& c);

// "ID_FixInMin": the forced prices fixed into the minutes, refused while prices or changes wait.
void FixInMinutesCommand(const Command& c);

} // namespace mainwindow

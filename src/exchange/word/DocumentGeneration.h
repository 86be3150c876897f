// Opening the estimate's text document (taken from its work file, written out
// from the estimate, or made from the master template with the options the
// user chooses) and writing the estimate's tasks into it as headings.
#pragma once

namespace word {

class WordDocumentWindow;

// Brings the document of the window's estimate into the office program. A new
// document asks its options, copies the master template and is filled. `quiet`:
// the document is only made ready (the office program is not started and the
// estimate windows stay as they are).
void OpenEstimateWordDocument(WordDocumentWindow& w, bool quiet);

// Writes one heading per task (Heading 1 to 7 by the task's depth, each under
// its bookmark "T" and a number, recorded in the task) into the document, the
// tables of their minute lines under them and the table of contents, as the
// option letters ask, with a progress window whose panel stops the run.
// `newDocument`: a document just made from the template; otherwise a refresh:
// existing headings and tables rewritten in place, new ones added, those of
// tasks that are gone removed, then the document shown again.
// With "F" in the options the quotation data are first merged into the document's merge
// fields (not for the current task alone).
// `currentTaskOnly`: the heading and table of the task whose minute is open.
// `mergeOnly`: the merge of the quotation data alone, when the options ask for it.
void GenerateEstimateWordDocument(WordDocumentWindow& w, bool newDocument, bool currentTaskOnly = false,
                                  bool mergeOnly = false);

// The refresh command. With "F" in the options, or in the minute view with tables in
// them, it asks whether to rewrite the whole document or only the quotation data (the
// open task's table in the minute view).
void RefreshEstimateWordDocument(WordDocumentWindow& w, bool minuteView);

} // namespace word

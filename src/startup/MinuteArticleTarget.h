// What the article windows, the configurator and the outside programs' exchanges
// ask of the minute that receives their articles.
#pragma once

#include <QString>

namespace startup {

// The estimate window's minute tools answer it; the defaults do nothing, for windows without them.
class MinuteArticleTarget {
public:
    virtual ~MinuteArticleTarget() = default;
    // The window waits for the outside program `caller` names ("CONFIGTOOL"):
    // its exchange timer ConfigTimer ticks first after `firstInterval` ms.
    virtual void AwaitOutsideProgram(const QString& /*caller*/, int /*firstInterval*/) {}
    // The window's waiting panel shown with `caption` while an outside program starts;
    // an empty caption puts it back to rest.
    virtual void ShowOutsideProgramPanel(const QString& /*caption*/) {}
    // Before lines are replaced from an article window: a selection that ends on
    // the minute's last line gets an empty line after it, the selection kept.
    virtual void KeepLastLineBeforeReplacing() {}
    // The estimate's default article base (option bit 32 of EnvirWord): its
    // database directory and file name; false when none is in force.
    virtual bool DefaultArticleBase(int& /*directory*/, QString& /*fileName*/) const { return false; }
    // True while the window inserts articles into a task of the bill of
    // quantities (view A or B), its minute closed.
    virtual bool InsertingFromBOQ() const { return false; }
    // The estimate's option that closes the article window after an insertion
    // (bit 8 of EnvirWord).
    virtual bool ClosesArticleWindowAfterInsert() const { return false; }
};

} // namespace startup

#pragma once
// One attachment of a Notes document, as its item lists it: the item and the file name.

#include <QString>

namespace lotus {

class LNItem;

class LNAttachment
{
public:
    LNAttachment(LNItem *item, const QString &name) : item_(item), name_(name) {}
    LNItem *item() const { return item_; }
    const QString &name() const { return name_; }

private:
    LNItem *item_;
    QString name_;
};

} // namespace lotus

#pragma once
// The few Notes formulas the reader and real views use, evaluated on one document:
// "@True", "@All", "@False", "@Attachments", "@AttachmentNames", "@IsAvailable(Field)",
// field comparisons with "=" or "!=" against a text or a list of texts joined by ":",
// "!", "&", "|" and parentheses, with or without a leading "SELECT". Anything else is
// refused with a reason; a refused formula selects nothing.

#include <QString>
#include <QStringList>

#include <memory>

namespace lotus {
namespace nx {

// What a formula may read of a document.
class FormulaDocument
{
public:
    virtual ~FormulaDocument() = default;
    virtual bool hasField(const QString &name) const = 0;
    // The field's values as texts; empty when there is no such field.
    virtual QStringList fieldValues(const QString &name) const = 0;
    virtual QStringList attachmentNames() const = 0;
};

class Formula
{
public:
    enum Result { Select, Count, Names };

    explicit Formula(const QString &text);
    ~Formula();
    Formula(const Formula &) = delete;
    Formula &operator=(const Formula &) = delete;

    bool isValid() const { return error_.isEmpty(); }
    // Why the formula was refused; empty for a valid one.
    const QString &error() const { return error_; }
    Result resultKind() const { return kind_; }

    // For a selection: whether the document is selected (false for a refused formula).
    bool selects(const FormulaDocument &doc) const;
    // For "@Attachments": the count; for "@AttachmentNames": the names.
    int attachmentCount(const FormulaDocument &doc) const;
    QStringList attachmentNames(const FormulaDocument &doc) const;

    struct Node;

private:
    QString error_;
    Result kind_ = Select;
    std::unique_ptr<Node> root_;
};

} // namespace nx
} // namespace lotus

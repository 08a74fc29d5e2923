// libFuzzer entry for the Notes formula evaluator; built and run by hand with scripts/fuzz
// (target formula), never in the test run. The first line is the formula (a view's
// selection formula as the exports hold it); each further line "Name=v1:v2" is a field
// of the document it is evaluated on, and "$FILE=a:b" its attachment names.
#include "mail/lotus/nxformula.h"

#include <QHash>

#include <cstddef>
#include <cstdint>

using namespace lotus::nx;

namespace {

class Doc : public FormulaDocument
{
public:
    bool hasField(const QString &name) const override { return fields.contains(name.toLower()); }
    QStringList fieldValues(const QString &name) const override { return fields.value(name.toLower()); }
    QStringList attachmentNames() const override { return fields.value(QStringLiteral("$file")); }

    QHash<QString, QStringList> fields;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), int(size));
    QStringList lines = text.split(QLatin1Char('\n'));
    const QString formulaText = lines.takeFirst();
    Doc doc;
    for (const QString &line : lines) {
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            doc.fields[line.left(eq).toLower()] = line.mid(eq + 1).split(QLatin1Char(':'));
    }
    const Formula formula(formulaText);
    const bool selected = formula.selects(doc);
    if (!formula.isValid() && selected)
        __builtin_trap();
    formula.attachmentCount(doc);
    formula.attachmentNames(doc);
    return 0;
}

/*
 * Compiles a formula text into a tree of nodes and evaluates that tree on one document at a time.
 * The Formula constructor has a Parser cut the text into tokens, answers the two attachment
 * functions from a lone token, and otherwise lets the parser build the tree by recursive descent,
 * loosest operator first. selects() then walks the tree and asks the FormulaDocument for its
 * fields. Errors travel as return values: the parser keeps the first reason, the constructor
 * copies it to error_, and root_ stays null. tokenize() must succeed before parseSelection(),
 * which reads the token list it fills.
 */
#include "mail/lotus/nxformula.h"

#include <QVector>

namespace lotus {
namespace nx {

// One operation of the tree, which owns its operands. Constant uses constant, IsAvailable uses
// field, the comparisons use field and texts, Not uses left alone, And and Or use both sides. A
// node left at its defaults is the constant false.
struct Formula::Node
{
    enum Kind { Constant, IsAvailable, Equal, NotEqual, Not, And, Or };
    Kind kind = Constant;
    bool constant = false;
    QString field;
    QStringList texts;
    std::unique_ptr<Node> left;
    std::unique_ptr<Node> right;

    // Recurses into the operands; And and Or skip the right side once the left one decides. A
    // chain such as A & B & C nests to the left, so its depth is bounded by kMaxLength, not by
    // kMaxDepth.
    bool eval(const FormulaDocument &doc) const
    {
        switch (kind) {
        case Constant:
            return constant;
        case IsAvailable:
            return doc.hasField(field);
        case Equal:
        case NotEqual: {
            // A list compares true when any pair of values is equal.
            QStringList values = doc.fieldValues(field);
            // A missing field counts as one empty text, so on a document without Status both
            // Status = "" and Status != "done" are true.
            if (values.isEmpty())
                values << QString();
            bool any = false;
            for (const QString &v : values)
                any = any || texts.contains(v);
            // != is the exact negation of =, not "some pair differs": for the values a and b, =
            // "a" is true and != "a" is false. The comparison is case-sensitive.
            return kind == Equal ? any : !any;
        }
        case Not:
            return !left->eval(doc);
        case And:
            return left->eval(doc) && right->eval(doc);
        case Or:
            return left->eval(doc) || right->eval(doc);
        }
        return false;
    }
};

namespace {

// A Text token holds the content without its delimiters and with escapes resolved; an AtName keeps
// its "@".
struct Token
{
    enum Kind { End, Name, AtName, Text, Op };
    Kind kind = End;
    QString text;
};

// Bounds the recursion through "!" and parentheses: 64 nested parentheses are read, a 65th is
// refused.
constexpr int kMaxDepth = 64;
constexpr int kMaxLength = 4096;

class Parser
{
public:
    explicit Parser(const QString &text) : s_(text) {}

    // Fills tokens_ from left to right and stops at the first character or text it cannot read.
    // White space only separates tokens.
    bool tokenize()
    {
        int i = 0;
        const int n = s_.size();
        while (i < n) {
            const QChar c = s_.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            if (c == QLatin1Char('"') || c == QLatin1Char('{')) {
                // Only quoted texts know the backslash escape: "a\"b" gives a"b, while {a\b} keeps
                // its backslash.
                const QChar close = c == QLatin1Char('"') ? QLatin1Char('"') : QLatin1Char('}');
                QString t;
                ++i;
                bool closed = false;
                while (i < n) {
                    const QChar d = s_.at(i++);
                    // With i < n a backslash at the very end is taken as a plain character instead
                    // of reading past the text; the text is then refused as not closed.
                    if (d == QLatin1Char('\\') && close == QLatin1Char('"') && i < n) {
                        t += s_.at(i++);
                        continue;
                    }
                    if (d == close) {
                        closed = true;
                        break;
                    }
                    t += d;
                }
                if (!closed)
                    return fail(QStringLiteral("a text is not closed"));
                tokens_.append({Token::Text, t});
                continue;
            }
            // "$" may start a name, as in $FolderRefs, but a digit may not. "@" counts only in
            // front, so a@b gives the two tokens a and @b.
            if (c.isLetter() || c == QLatin1Char('@') || c == QLatin1Char('$') || c == QLatin1Char('_')) {
                const int start = i++;
                while (i < n && (s_.at(i).isLetterOrNumber() || s_.at(i) == QLatin1Char('_') ||
                                 s_.at(i) == QLatin1Char('$')))
                    ++i;
                const QString word = s_.mid(start, i - start);
                tokens_.append({c == QLatin1Char('@') ? Token::AtName : Token::Name, word});
                continue;
            }
            // Must come before the single characters, or "!=" would split into "!" and "=". "<>"
            // is stored as "!=", so the parser knows one spelling.
            if (s_.midRef(i, 2) == QLatin1String("!=") || s_.midRef(i, 2) == QLatin1String("<>")) {
                tokens_.append({Token::Op, QStringLiteral("!=")});
                i += 2;
                continue;
            }
            // A semicolon becomes a token even between statements; only trailing ones are dropped
            // below, so A = "x"; B = "y" is refused by parseSelection().
            if (QStringLiteral("=!&|():;").contains(c)) {
                tokens_.append({Token::Op, QString(c)});
                ++i;
                continue;
            }
            return fail(QStringLiteral("the character '%1' is not understood").arg(c));
        }
        // Trailing semicolons end the statement.
        while (!tokens_.isEmpty() && isOp(tokens_.last(), ";"))
            tokens_.removeLast();
        return true;
    }

    std::unique_ptr<Formula::Node> parseSelection()
    {
        if (pos_ < tokens_.size() && tokens_.at(pos_).kind == Token::Name &&
            tokens_.at(pos_).text.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0)
            ++pos_;
        auto node = parseOr(0);
        // A complete expression must use up the tokens; A = "x" B = "y" is refused at B rather
        // than cut short.
        if (node && pos_ != tokens_.size()) {
            fail(QStringLiteral("unexpected \"%1\"").arg(tokens_.at(pos_).text));
            return nullptr;
        }
        return node;
    }

    const QVector<Token> &tokens() const { return tokens_; }
    const QString &error() const { return error_; }

private:
    static bool isOp(const Token &t, const char *op)
    {
        return t.kind == Token::Op && t.text == QLatin1String(op);
    }

    // Keeps the first reason, the one closest to the cause. The false it returns serves
    // tokenize(); the parse methods return a null node themselves.
    bool fail(const QString &why)
    {
        if (error_.isEmpty())
            error_ = why;
        return false;
    }

    bool peekOp(const char *op) const { return pos_ < tokens_.size() && isOp(tokens_.at(pos_), op); }

    std::unique_ptr<Formula::Node> binary(Formula::Node::Kind kind, std::unique_ptr<Formula::Node> l,
                                          std::unique_ptr<Formula::Node> r)
    {
        auto node = std::make_unique<Formula::Node>();
        node->kind = kind;
        node->left = std::move(l);
        node->right = std::move(r);
        return node;
    }

    // "|" binds loosest because its operands are whole "&" chains: A | B & C, each standing for a
    // comparison, becomes Or(A, And(B, C)). depth passes on unchanged, since a longer chain adds
    // no parser recursion.
    std::unique_ptr<Formula::Node> parseOr(int depth)
    {
        auto left = parseAnd(depth);
        while (left && peekOp("|")) {
            ++pos_;
            auto right = parseAnd(depth);
            if (!right)
                return nullptr;
            left = binary(Formula::Node::Or, std::move(left), std::move(right));
        }
        return left;
    }

    std::unique_ptr<Formula::Node> parseAnd(int depth)
    {
        auto left = parseUnary(depth);
        while (left && peekOp("&")) {
            ++pos_;
            auto right = parseUnary(depth);
            if (!right)
                return nullptr;
            left = binary(Formula::Node::And, std::move(left), std::move(right));
        }
        return left;
    }

    // Reads one operand: a negation, a parenthesis, a function or a comparison. "!" takes the next
    // operand whole, so !A = "x" & B = "y" means (!(A = "x")) & (B = "y"). A null result means
    // that fail() has recorded why.
    std::unique_ptr<Formula::Node> parseUnary(int depth)
    {
        if (depth > kMaxDepth) {
            fail(QStringLiteral("it is nested too deeply"));
            return nullptr;
        }
        if (pos_ >= tokens_.size()) {
            fail(QStringLiteral("it ends early"));
            return nullptr;
        }
        const Token t = tokens_.at(pos_);
        if (isOp(t, "!")) {
            ++pos_;
            auto inner = parseUnary(depth + 1);
            if (!inner)
                return nullptr;
            auto node = std::make_unique<Formula::Node>();
            node->kind = Formula::Node::Not;
            node->left = std::move(inner);
            return node;
        }
        if (isOp(t, "(")) {
            ++pos_;
            auto inner = parseOr(depth + 1);
            if (!inner)
                return nullptr;
            if (!peekOp(")")) {
                fail(QStringLiteral("a parenthesis is not closed"));
                return nullptr;
            }
            ++pos_;
            return inner;
        }
        if (t.kind == Token::AtName) {
            ++pos_;
            auto node = std::make_unique<Formula::Node>();
            const QString name = t.text.toLower();
            if (name == QLatin1String("@all") || name == QLatin1String("@true")) {
                node->constant = true;
                return node;
            }
            // A new node is already the constant false.
            if (name == QLatin1String("@false"))
                return node;
            if (name == QLatin1String("@isavailable")) {
                // pos_ stands on "(" here. The size test comes before the two look-aheads, so at()
                // stays in range when the text ends early; the three tokens are then skipped
                // together.
                if (!peekOp("(") || pos_ + 2 >= tokens_.size() || tokens_.at(pos_ + 1).kind != Token::Name ||
                    !isOp(tokens_.at(pos_ + 2), ")")) {
                    fail(QStringLiteral("@IsAvailable takes one field name"));
                    return nullptr;
                }
                node->kind = Formula::Node::IsAvailable;
                node->field = tokens_.at(pos_ + 1).text;
                pos_ += 3;
                return node;
            }
            // The attachment functions end here too when they are part of a larger formula, such
            // as SELECT @Attachments, because the constructor accepts them only alone.
            fail(QStringLiteral("the function %1 is not supported").arg(t.text));
            return nullptr;
        }
        if (t.kind == Token::Name) {
            ++pos_;
            Formula::Node::Kind kind;
            // A field has no truth value of its own, so a bare name is refused.
            if (peekOp("="))
                kind = Formula::Node::Equal;
            else if (peekOp("!="))
                kind = Formula::Node::NotEqual;
            else {
                fail(QStringLiteral("the field %1 is not compared with a text").arg(t.text));
                return nullptr;
            }
            ++pos_;
            auto node = std::make_unique<Formula::Node>();
            node->kind = kind;
            node->field = t.text;
            // Reads "x" : "y" : "z" into texts. Each ":" must be followed by another text, so a
            // trailing one is refused.
            for (;;) {
                if (pos_ >= tokens_.size() || tokens_.at(pos_).kind != Token::Text) {
                    fail(QStringLiteral("the field %1 is not compared with a text").arg(t.text));
                    return nullptr;
                }
                node->texts << tokens_.at(pos_++).text;
                if (!peekOp(":"))
                    break;
                ++pos_;
            }
            return node;
        }
        fail(QStringLiteral("unexpected \"%1\"").arg(t.text));
        return nullptr;
    }

    QString s_;
    QVector<Token> tokens_;
    // Index of the next unread token; it only moves forward, so a Parser reads its text once.
    int pos_ = 0;
    QString error_;
};

} // namespace

// The length is checked before any work is done. A formula that passes ends either with a tree or,
// for the attachment functions, with another kind_ and a null root_.
Formula::Formula(const QString &text)
{
    if (text.size() > kMaxLength) {
        error_ = QStringLiteral("the formula is too long");
        return;
    }
    Parser parser(text);
    if (!parser.tokenize()) {
        error_ = parser.error();
        return;
    }
    const QVector<Token> &t = parser.tokens();
    if (t.size() == 1 && t.at(0).kind == Token::AtName) {
        if (t.at(0).text.compare(QLatin1String("@Attachments"), Qt::CaseInsensitive) == 0) {
            kind_ = Count;
            return;
        }
        if (t.at(0).text.compare(QLatin1String("@AttachmentNames"), Qt::CaseInsensitive) == 0) {
            kind_ = Names;
            return;
        }
    }
    if (t.isEmpty()) {
        error_ = QStringLiteral("the formula is empty");
        return;
    }
    root_ = parser.parseSelection();
    // isValid() looks at error_ alone, so a null tree must leave a reason there, even if the
    // parser gave none.
    if (!root_)
        error_ = parser.error().isEmpty() ? QStringLiteral("it cannot be read") : parser.error();
}

// Defined here because the unique_ptr needs the complete Node to delete it, and the header only
// declares that type.
Formula::~Formula() = default;

// A null root_ gives false, which covers refused formulas and the attachment functions alike.
bool Formula::selects(const FormulaDocument &doc) const
{
    return root_ && root_->eval(doc);
}

// Does not look at kind_; the caller chooses between this and attachmentNames() by resultKind().
int Formula::attachmentCount(const FormulaDocument &doc) const
{
    return doc.attachmentNames().size();
}

QStringList Formula::attachmentNames(const FormulaDocument &doc) const
{
    return doc.attachmentNames();
}

} // namespace nx
} // namespace lotus

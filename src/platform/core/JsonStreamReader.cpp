#include "platform/core/JsonStreamReader.h"

#include <charconv>
#include <cmath>

namespace nembor {

namespace {

// As deep as parseJson lets lists and objects nest.
constexpr int kNestingLimit = 1024;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void append(QString& text, char32_t code) {
    if (QChar::requiresSurrogates(code)) {
        text += QChar(QChar::highSurrogate(code));
        text += QChar(QChar::lowSurrogate(code));
    } else {
        text += QChar(char16_t(code));
    }
}

} // namespace

JsonStreamReader::JsonStreamReader(QByteArrayView bytes)
    : p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

JsonError JsonStreamReader::error() const {
    if (!failed()) return {};
    QJsonParseError parseError{};
    parseError.error = fault_;
    return JsonError{{}, QStringLiteral("is not valid JSON: %1").arg(parseError.errorString())};
}

bool JsonStreamReader::fail(QJsonParseError::ParseError fault) {
    if (!failed()) fault_ = fault;
    p_ = end_;
    return false;
}

bool JsonStreamReader::eatSpace() {
    while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\n' || *p_ == '\r'))
        ++p_;
    return p_ < end_;
}

// The next structural character, consumed, or 0 (also consumed) for anything else.
char JsonStreamReader::nextToken() {
    if (!eatSpace()) return 0;
    const char c = *p_++;
    switch (c) {
    case '[':
    case '{':
    case ':':
    case ',':
    case ']':
    case '}':
    case '"':
        return c;
    default:
        return 0;
    }
}

bool JsonStreamReader::beginDocument() {
    if (end_ - p_ > 3 && p_[0] == '\xef' && p_[1] == '\xbb' && p_[2] == '\xbf') p_ += 3;
    if (!eatSpace() || (*p_ != '[' && *p_ != '{')) return fail(QJsonParseError::IllegalValue);
    return true;
}

void JsonStreamReader::endDocument() {
    if (!failed() && eatSpace()) fail(QJsonParseError::GarbageAtEnd);
}

bool JsonStreamReader::enterArray() {
    if (!atArray()) return false;
    ++p_;
    if (++depth_ > kNestingLimit) return fail(QJsonParseError::DeepNesting);
    if (!eatSpace()) return fail(QJsonParseError::UnterminatedArray);
    if (*p_ != ']') return true;
    ++p_;
    --depth_;
    return false;
}

bool JsonStreamReader::nextElement() {
    if (failed()) return false;
    const char token = nextToken();
    if (token == ']') {
        --depth_;
        return false;
    }
    if (token != ',')
        return fail(eatSpace() ? QJsonParseError::MissingValueSeparator : QJsonParseError::UnterminatedArray);
    if (!eatSpace()) return fail(QJsonParseError::UnterminatedArray);
    return true;
}

bool JsonStreamReader::enterObject() {
    if (!atObject()) return false;
    ++p_;
    if (++depth_ > kNestingLimit) return fail(QJsonParseError::DeepNesting);
    const char token = nextToken();
    if (token == '"') return memberKey();
    if (token != '}') return fail(QJsonParseError::UnterminatedObject);
    --depth_;
    return false;
}

bool JsonStreamReader::nextMember() {
    if (failed()) return false;
    char token = nextToken();
    if (token == '}') {
        --depth_;
        return false;
    }
    if (token != ',') return fail(QJsonParseError::UnterminatedObject);
    token = nextToken();
    if (token == '}') return fail(QJsonParseError::MissingObject);
    if (token != '"') return fail(QJsonParseError::UnterminatedObject);
    return memberKey();
}

// Reads a key and its colon, up to the member's value.
bool JsonStreamReader::memberKey() {
    if (!text(&key_, &asciiKey_)) return false;
    if (nextToken() != ':') return fail(QJsonParseError::MissingNameSeparator);
    if (!eatSpace()) return fail(QJsonParseError::UnterminatedObject);
    return true;
}

bool JsonStreamReader::keyIs(QLatin1StringView key) const {
    if (asciiKey_.data()) return QLatin1StringView(asciiKey_) == key;
    return key_ == key;
}

QJsonValue JsonStreamReader::readValue() {
    QJsonValue v;
    value(&v);
    return v;
}

void JsonStreamReader::value(QJsonValue* out) {
    if (failed() || p_ >= end_) return;
    switch (*p_++) {
    case 'n':
        if (literal("ull", 4) && out) *out = QJsonValue(QJsonValue::Null);
        return;
    case 't':
        if (literal("rue", 4) && out) *out = true;
        return;
    case 'f':
        if (literal("alse", 5) && out) *out = false;
        return;
    case '"': {
        QString s;
        if (text(out ? &s : nullptr, nullptr) && out) *out = s;
        return;
    }
    case '[':
        --p_;
        readArray([this] { skipValue(); });
        if (out) *out = QJsonArray();
        return;
    case '{':
        --p_;
        readObject([this] { skipValue(); });
        if (out) *out = QJsonObject();
        return;
    case ',':
        fail(QJsonParseError::IllegalValue);
        return;
    case ']':
    case '}':
        fail(QJsonParseError::MissingObject);
        return;
    default:
        --p_;
        number(out);
        return;
    }
}

// The rest of true, false or null; at least `needed` bytes must remain.
bool JsonStreamReader::literal(const char* rest, std::ptrdiff_t needed) {
    if (end_ - p_ < needed) return fail(QJsonParseError::IllegalValue);
    for (; *rest; ++rest)
        if (*p_++ != *rest) return fail(QJsonParseError::IllegalValue);
    return true;
}

// Reads a text from after its opening quote into `out` (when not null). With `ascii`, a text of
// plain ASCII without escapes is given there as its bytes instead, and `out` is left alone; else
// `ascii` is made null.
bool JsonStreamReader::text(QString* out, QByteArrayView* ascii) {
    const char* const start = p_;
    bool escaped = false;
    bool plain = true;
    while (p_ < end_) {
        if (*p_ == '"') break;
        if (*p_ == '\\') {
            escaped = true;
            break;
        }
        if (uchar(*p_) < 0x80) {
            ++p_;
            continue;
        }
        plain = false;
        char32_t code;
        if (!utf8(&code)) return fail(QJsonParseError::IllegalUTF8String);
    }
    // Whatever ends the text, a byte must follow it (the document's closing bracket at least).
    if (end_ - p_ <= 1) return fail(QJsonParseError::UnterminatedString);
    if (!escaped) {
        const QByteArrayView bytes(start, p_ - start);
        ++p_;
        if (ascii) *ascii = plain ? bytes : QByteArrayView();
        if (out && !(ascii && plain)) *out = QString::fromUtf8(bytes);
        return true;
    }

    // Again from the start, with escapes: a \u escape gives one UTF-16 unit as it stands (so a
    // pair makes a character and a lone surrogate stays), any other unknown escape the byte itself.
    if (ascii) *ascii = QByteArrayView();
    if (out) out->clear();
    p_ = start;
    while (p_ < end_ && *p_ != '"') {
        char32_t code;
        if (*p_ == '\\') {
            if (!escape(&code)) return fail(QJsonParseError::IllegalEscapeSequence);
        } else if (uchar(*p_) < 0x80) {
            code = uchar(*p_++);
        } else if (!utf8(&code)) {
            return fail(QJsonParseError::IllegalUTF8String);
        }
        if (out) append(*out, code);
    }
    if (end_ - p_ <= 1) return fail(QJsonParseError::UnterminatedString);
    ++p_;
    return true;
}

bool JsonStreamReader::escape(char32_t* code) {
    ++p_;
    if (p_ >= end_) return false;
    const uchar escaped = uchar(*p_++);
    switch (escaped) {
    case 'b':
        *code = 0x8;
        return true;
    case 'f':
        *code = 0xc;
        return true;
    case 'n':
        *code = 0xa;
        return true;
    case 'r':
        *code = 0xd;
        return true;
    case 't':
        *code = 0x9;
        return true;
    case 'u':
        if (end_ - p_ < 4) return false;
        *code = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(*p_++);
            if (digit < 0) return false;
            *code = (*code << 4) | char32_t(digit);
        }
        return true;
    default: // '"', '\\', '/' and anything unknown stand for themselves
        *code = escaped;
        return true;
    }
}

// One well-formed UTF-8 sequence of two to four bytes: no overlong form, no surrogate, nothing
// past U+10FFFF. Noncharacters are allowed.
bool JsonStreamReader::utf8(char32_t* code) {
    const auto* s = reinterpret_cast<const uchar*>(p_);
    const uchar lead = s[0];
    int more;
    char32_t least;
    if (lead < 0xc2) return false;
    if (lead < 0xe0) {
        more = 1;
        least = 0x80;
        *code = lead & 0x1f;
    } else if (lead < 0xf0) {
        more = 2;
        least = 0x800;
        *code = lead & 0x0f;
    } else if (lead < 0xf5) {
        more = 3;
        least = 0x10000;
        *code = lead & 0x07;
    } else {
        return false;
    }
    if (end_ - p_ <= more) return false;
    for (int i = 1; i <= more; ++i) {
        if ((s[i] & 0xc0) != 0x80) return false;
        *code = (*code << 6) | (s[i] & 0x3f);
    }
    if (*code < least || (*code >= 0xd800 && *code <= 0xdfff) || *code > 0x10ffff) return false;
    p_ += more + 1;
    return true;
}

// A number as parseJson reads it: a loose scan of sign, digits, fraction and exponent, then a whole
// number when the text is one that fits 64 bits, else a double; a double with a whole value that
// fits 64 bits is kept as that whole number too. A text that converts to no finite double fails.
bool JsonStreamReader::number(QJsonValue* out) {
    const char* const start = p_;
    bool whole = true;
    if (p_ < end_ && *p_ == '-') ++p_;
    if (p_ < end_ && *p_ == '0') {
        ++p_;
    } else {
        while (p_ < end_ && isDigit(*p_))
            ++p_;
    }
    if (p_ < end_ && *p_ == '.') {
        ++p_;
        while (p_ < end_ && isDigit(*p_)) {
            whole = false;
            ++p_;
        }
    }
    if (p_ < end_ && (*p_ == 'e' || *p_ == 'E')) {
        whole = false;
        ++p_;
        if (p_ < end_ && (*p_ == '-' || *p_ == '+')) ++p_;
        while (p_ < end_ && isDigit(*p_))
            ++p_;
    }
    if (p_ >= end_) return fail(QJsonParseError::TerminationByNumber);

    if (whole) {
        long long n = 0;
        const auto [last, ec] = std::from_chars(start, p_, n);
        if (ec == std::errc() && last == p_) {
            if (out) *out = qint64(n);
            return true;
        }
    }
    // from_chars rounds as Qt does; what it does not give as a plain normal double (zero,
    // subnormal, out of range, a text it stops short in) is left to Qt's own conversion.
    double d = 0;
    bool ok = false;
    const auto [last, ec] = std::from_chars(start, p_, d);
    if (ec == std::errc() && last == p_ && std::isnormal(d))
        ok = true;
    else
        d = QByteArray::fromRawData(start, p_ - start).toDouble(&ok);
    if (!ok) return fail(QJsonParseError::IllegalNumber);
    if (!out) return true;
    if (d >= -0x1p63 && d < 0x1p63 && std::trunc(d) == d)
        *out = qint64(d);
    else
        *out = d;
    return true;
}

} // namespace nembor

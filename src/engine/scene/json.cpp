/*
 * Turns JSON text into a tree of JsonValue and offers small readers that take numbers, vectors and
 * colours out of that tree. The parser is a recursive descent over one string view with a single
 * cursor: value() looks at the next character and hands over to the reader for that kind, and
 * objects and arrays call value() again for their contents. The first failure is recorded with its
 * line, and each level then returns false up to parseJson. The readers check the type themselves,
 * so callers can pass them whatever value they found. jsonQuote goes the other way and writes a
 * string as a literal.
 */
#include "engine/scene/json.h"

#include <cmath>
#include <cstdlib>
#include <unordered_set>

#include "engine/core/numbers.h"

namespace te {

// The scan is linear and stops at the first match. In a parsed tree there is at most one, because
// the parser refuses a repeated key.
const JsonValue* JsonValue::find(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  for (const auto& [k, v] : members)
    if (k == key) {
      // Allowed on a const value because the flag is mutable. A lookup therefore writes to the
      // tree, which matters if one is ever shared between threads.
      v.looked = true;
      return &v;
    }
  return nullptr;
}

// The names carry their article so that they fit straight into messages of the form "expected ...,
// found a string".
const char* JsonValue::typeName() const {
  switch (type) {
    case Type::Null: return "null";
    case Type::Bool: return "a boolean";
    case Type::Number: return "a number";
    case Type::String: return "a string";
    case Type::Array: return "an array";
    case Type::Object: return "an object";
  }
  return "?";
}

namespace {

// Each level of nesting costs two stack frames, value() and then object() or array(). The document
// itself is depth 0, so a value at depth 200 is still read and one at 201 is refused.
constexpr int kMaxDepth = 200;

class Parser {
 public:
  Parser(std::string_view text, JsonError& err) : s_(text), err_(err) {}

  // skip() returns nothing, so a comment left open after the last value shows only in failed_.
  // That is why it is tested before the check for leftover text.
  bool document(JsonValue& out) {
    if (!value(out, 0)) return false;
    skip();
    if (failed_) return false;
    if (p_ < s_.size()) return fail("unexpected text after the end of the document");
    return true;
  }

 private:
  std::string_view s_;
  size_t p_ = 0;
  int line_ = 1;
  bool failed_ = false;
  size_t values_ = 0;
  JsonError& err_;

  // Only the first failure is kept. Callers further up may fail again while unwinding, and their
  // messages would hide the real cause. Returning false lets callers write "return fail(...)".
  bool fail(const std::string& msg) {
    if (!failed_) {
      failed_ = true;
      err_.line = line_;
      err_.message = msg;
    }
    return false;
  }

  // Every line break outside a string is counted here, and strings refuse raw ones, so line_ stays
  // right for all values. A single '/' that opens no comment is left in place for the caller to
  // refuse.
  void skip() {
    while (p_ < s_.size()) {
      char c = s_[p_];
      if (c == '\n') {
        ++line_;
        ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r') {
        ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '/') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else if (c == '/' && p_ + 1 < s_.size() && s_[p_ + 1] == '*') {
        int startLine = line_;
        p_ += 2;
        while (p_ + 1 < s_.size() && !(s_[p_] == '*' && s_[p_ + 1] == '/')) {
          if (s_[p_] == '\n') ++line_;
          ++p_;
        }
        if (p_ + 1 >= s_.size()) {
          // The error names the line where the comment opens, since the end of the file would say
          // nothing about where to look. Moving the cursor to the end keeps a caller from reading
          // on inside the comment.
          line_ = startLine;
          fail("comment is never closed");
          p_ = s_.size();
          return;
        }
        p_ += 2;
      } else {
        break;
      }
    }
  }

  // Compares a prefix only: "truely" matches "true" here, and the leftover "ly" is then refused by
  // whoever expects a comma, a bracket or the end. The cursor must not be past the end, or substr
  // throws.
  bool literal(std::string_view word) {
    if (s_.substr(p_, word.size()) == word) {
      p_ += word.size();
      return true;
    }
    return false;
  }

  bool value(JsonValue& out, int depth) {
    skip();
    if (failed_) return false;
    if (depth > kMaxDepth) return fail("nesting is too deep");
    // Each value costs about a hundred bytes in memory, many times its text.
    if (++values_ > kMaxJsonValues) return fail("more than " + std::to_string(kMaxJsonValues) + " values in one file");
    if (p_ >= s_.size()) return fail("unexpected end of file");
    // Taken after skip() and before any nested reading, so it is the line on which the value
    // begins, even for an object that spans many.
    out.line = line_;
    char c = s_[p_];
    if (c == '{') return object(out, depth);
    if (c == '[') return array(out, depth);
    if (c == '"') {
      out.type = JsonValue::Type::String;
      return str(out.string);
    }
    if (c == '-' || (c >= '0' && c <= '9')) return num(out);
    if (literal("true")) {
      out.type = JsonValue::Type::Bool;
      out.boolean = true;
      return true;
    }
    if (literal("false")) {
      out.type = JsonValue::Type::Bool;
      out.boolean = false;
      return true;
    }
    if (literal("null")) {
      out.type = JsonValue::Type::Null;
      return true;
    }
    return fail(std::string("unexpected character '") + c + "'");
  }

  bool object(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Object;
    ++p_;
    // Keys seen so far: a plain scan while the object is small, a hash set
    // once it is not, so that a huge object costs linear time.
    constexpr size_t kScanUpTo = 16;
    std::unordered_set<std::string> keys;
    for (;;) {
      skip();
      if (failed_) return false;
      if (p_ >= s_.size()) return fail("object is never closed");
      // Testing for the closing brace at the top of each round is what admits both an empty object
      // and a trailing comma. "{,}" is still refused, as a comma is no member name.
      if (s_[p_] == '}') {
        ++p_;
        return true;
      }
      if (s_[p_] != '"') return fail("expected a member name in quotes");
      std::string key;
      if (!str(key)) return false;
      bool twice = false;
      if (out.members.size() < kScanUpTo) {
        for (const auto& m : out.members) twice = twice || m.first == key;
      } else {
        // Runs once, when the 17th key arrives: the set is still empty, so the 16 names already
        // stored are copied in. From then on each new key is inserted as it is checked.
        if (keys.empty())
          for (const auto& m : out.members) keys.insert(m.first);
        twice = !keys.insert(key).second;
      }
      if (twice) return fail("member '" + key + "' appears twice");
      skip();
      // An unclosed comment before the colon also ends up here, with the cursor at the end; fail()
      // then keeps the comment's message.
      if (p_ >= s_.size() || s_[p_] != ':') return fail("expected ':' after '" + key + "'");
      ++p_;
      JsonValue v;
      if (!value(v, depth + 1)) return false;
      out.members.push_back(JsonMember{std::move(key), std::move(v)});
      skip();
      if (failed_) return false;
      if (p_ < s_.size() && s_[p_] == ',') {
        ++p_;
        continue;
      }
      // The brace is not consumed here; the next round of the loop does that and returns.
      if (p_ < s_.size() && s_[p_] == '}') continue;
      return fail("expected ',' or '}' in object");
    }
  }

  bool array(JsonValue& out, int depth) {
    out.type = JsonValue::Type::Array;
    ++p_;
    for (;;) {
      skip();
      if (failed_) return false;
      if (p_ >= s_.size()) return fail("array is never closed");
      if (s_[p_] == ']') {
        ++p_;
        return true;
      }
      JsonValue v;
      if (!value(v, depth + 1)) return false;
      out.items.push_back(std::move(v));
      skip();
      if (failed_) return false;
      if (p_ < s_.size() && s_[p_] == ',') {
        ++p_;
        continue;
      }
      if (p_ < s_.size() && s_[p_] == ']') continue;
      return fail("expected ',' or ']' in array");
    }
  }

  static int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  // Spreads the code point over one to four bytes, six bits in each byte after the first. For
  // example 0xE9 gives C3 A9, and 0x20AC gives E2 82 AC. str() has already ruled out lone
  // surrogates.
  static void utf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += char(cp);
    } else if (cp < 0x800) {
      out += char(0xC0 | (cp >> 6));
      out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += char(0xE0 | (cp >> 12));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    } else {
      out += char(0xF0 | (cp >> 18));
      out += char(0x80 | ((cp >> 12) & 0x3F));
      out += char(0x80 | ((cp >> 6) & 0x3F));
      out += char(0x80 | (cp & 0x3F));
    }
  }

  // Reads exactly four hex digits and moves the cursor only when all are good: "00e9" gives 14 *
  // 16 + 9 = 233.
  bool hex4(uint32_t& v) {
    if (p_ + 4 > s_.size()) return fail("bad \\u escape");
    v = 0;
    for (int i = 0; i < 4; ++i) {
      int d = hexDigit(s_[p_ + i]);
      if (d < 0) return fail("bad \\u escape");
      v = v * 16 + uint32_t(d);
    }
    p_ += 4;
    return true;
  }

  bool str(std::string& out) {
    ++p_;  // opening quote
    for (;;) {
      if (p_ >= s_.size()) return fail("string is never closed");
      char c = s_[p_++];
      if (c == '"') return true;
      if (c == '\n') return fail("line break inside a string");
      // The cast matters where char is signed: bytes of 0x80 and up would be negative there, and
      // all non-ASCII text would be refused.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character inside a string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (p_ >= s_.size()) return fail("string is never closed");
      char e = s_[p_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return false;
          if (cp >= 0xD800 && cp < 0xDC00) {
            uint32_t lo;
            if (p_ + 1 < s_.size() && s_[p_] == '\\' && s_[p_ + 1] == 'u') {
              p_ += 2;
              if (!hex4(lo)) return false;
              if (lo < 0xDC00 || lo > 0xDFFF) return fail("bad surrogate pair");
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else {
              return fail("bad surrogate pair");
            }
          } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return fail("bad surrogate pair");
          }
          utf8(out, cp);
          break;
        }
        default: return fail(std::string("unknown escape '\\") + e + "'");
      }
    }
  }

  // Checks the shape by hand, so that forms strtod would accept but JSON lacks, such as "inf",
  // "0x10" or ".5", never reach it. "5" counts as integral, while "5.0" and "5e0" do not.
  bool num(JsonValue& out) {
    size_t start = p_;
    bool integral = true;
    if (s_[p_] == '-') ++p_;
    if (p_ >= s_.size() || !(s_[p_] >= '0' && s_[p_] <= '9')) return fail("bad number");
    while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
    if (p_ < s_.size() && s_[p_] == '.') {
      integral = false;
      ++p_;
      if (p_ >= s_.size() || !(s_[p_] >= '0' && s_[p_] <= '9')) return fail("bad number");
      while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      integral = false;
      ++p_;
      if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
      if (p_ >= s_.size() || !(s_[p_] >= '0' && s_[p_] <= '9')) return fail("bad number");
      while (p_ < s_.size() && s_[p_] >= '0' && s_[p_] <= '9') ++p_;
    }
    // strtod needs a terminated string, which a view into the document is not, hence the copy.
    std::string text(s_.substr(start, p_ - start));
    out.type = JsonValue::Type::Number;
    out.number = std::strtod(text.c_str(), nullptr);
    out.integral = integral;
    // Too large an exponent, such as 1e400, comes back from strtod as infinity.
    if (!std::isfinite(out.number)) return fail("number out of range");
    return true;
  }
};

}  // namespace

// `out` is reset first and filled while parsing, so after a failure it may hold part of the
// document.
bool parseJson(std::string_view text, JsonValue& out, JsonError& error) {
  out = JsonValue{};
  Parser p(text, error);
  return p.document(out);
}

bool readFloat(const JsonValue& v, float& out) {
  if (!v.isNumber() || !fitsFloat(v.number)) return false;
  out = float(v.number);
  return true;
}

// Depth first, in file order. The recursion goes as deep as the tree, which for parsed text is
// bounded by the nesting limit.
const JsonValue* findBeyondFloat(const JsonValue& v) {
  if (v.isNumber()) return fitsFloat(v.number) ? nullptr : &v;
  for (const JsonValue& i : v.items)
    if (const JsonValue* f = findBeyondFloat(i)) return f;
  for (const JsonMember& m : v.members)
    if (const JsonValue* f = findBeyondFloat(m.second)) return f;
  return nullptr;
}

bool readVec3(const JsonValue& v, Vec3& out) {
  if (!v.isArray() || v.items.size() != 3) return false;
  // Filled apart from `out`, so that a bad third number does not leave two new ones behind.
  Vec3 r;
  for (int i = 0; i < 3; ++i)
    if (!readFloat(v.items[size_t(i)], r[i])) return false;
  out = r;
  return true;
}

// "#ff8000" becomes (1, 128/255, 0, 1). In the array form the numbers are taken as they stand, so
// a component may lie above 1.
bool readColor(const JsonValue& v, Vec4& out) {
  if (v.isString() && v.string.size() == 7 && v.string[0] == '#') {
    char* end = nullptr;
    unsigned long rgb = std::strtoul(v.string.c_str() + 1, &end, 16);
    // strtoul stops at the first character that is no hex digit, so "#12345g" ends at the 'g' and
    // is refused.
    if (*end != '\0') return false;
    out = Vec4(float((rgb >> 16) & 255) / 255.f, float((rgb >> 8) & 255) / 255.f, float(rgb & 255) / 255.f, 1.f);
    return true;
  }
  if (!v.isArray() || (v.items.size() != 3 && v.items.size() != 4)) return false;
  Vec4 c(0, 0, 0, 1);
  for (size_t i = 0; i < v.items.size(); ++i)
    if (!readFloat(v.items[i], c[int(i)])) return false;
  out = c;
  return true;
}

std::string jsonQuote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    char c = s[i];
    // A length of 0 marks a byte that starts no valid sequence. Just that byte is replaced and the
    // scan resumes at the next one, so one bad byte cannot swallow the good text after it.
    size_t n = utf8Sequence(s, i);
    if (n == 0) {
      out += "\\ufffd";  // not UTF-8: the replacement character, so the line stays valid JSON
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    ++i;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
          static const char* hex = "0123456789abcdef";
          out += "\\u00";
          out += hex[(c >> 4) & 0xF];
          out += hex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace te

#pragma once
// A small JSON reader for scene data: comments allowed (// and /* */),
// trailing commas allowed, every value remembers the line it starts on so
// that scene errors can name their place.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/one_line.h"

namespace te {

struct JsonMember;

class JsonValue {
 public:
  enum class Type { Null, Bool, Number, String, Array, Object };

  Type type = Type::Null;
  int line = 0;
  bool boolean = false;
  double number = 0;
  bool integral = false;  // written without fraction or exponent
  std::string string;
  std::vector<JsonValue> items;                             // Array
  std::vector<JsonMember> members;                          // Object, in file order
  // Set when find() hands this value out as a member, so that readers sharing
  // one object can tell afterwards which keys none of them asked for.
  mutable bool looked = false;

  bool isNull() const { return type == Type::Null; }
  bool isBool() const { return type == Type::Bool; }
  bool isNumber() const { return type == Type::Number; }
  bool isString() const { return type == Type::String; }
  bool isArray() const { return type == Type::Array; }
  bool isObject() const { return type == Type::Object; }

  // Member lookup; nullptr when absent or when this is not an object.
  const JsonValue* find(std::string_view key) const;
  const char* typeName() const;
};

struct JsonMember {
  std::string first;   // the key
  JsonValue second;    // the value
};

struct JsonError {
  int line = 0;
  std::string message;
};

// The most values (numbers, strings, arrays, objects...) one document may
// hold: twenty-five times the largest file the game ships, so that a file of
// millions of tiny values is refused before it takes gigabytes.
constexpr size_t kMaxJsonValues = 500000;

// Parses `text`. On failure returns false and fills `error`.
// Nesting deeper than 200 levels is refused rather than risking the stack,
// and more than kMaxJsonValues values rather than exhausting memory.
bool parseJson(std::string_view text, JsonValue& out, JsonError& error);

// Reads a number that fits a 32-bit float; false (leaving `out` alone) for
// anything else, including numbers beyond float range such as 1e39.
bool readFloat(const JsonValue& v, float& out);
// The first number inside `v` (itself, or any item or member at any depth)
// that a 32-bit float cannot hold; nullptr when there is none.
const JsonValue* findBeyondFloat(const JsonValue& v);

// Reads [x, y, z] of 32-bit floats; false (leaving `out` alone) for anything else.
bool readVec3(const JsonValue& v, Vec3& out);
// Reads a colour: "#rrggbb", [r, g, b] or [r, g, b, a] (alpha 1 when left out);
// false (leaving `out` alone) for anything else.
bool readColor(const JsonValue& v, Vec4& out);

// Writes a string as a JSON string literal (with quotes). Bytes that are not
// UTF-8 become U+FFFD, so that the literal is valid JSON whatever `s` holds.
std::string jsonQuote(std::string_view s);

}  // namespace te

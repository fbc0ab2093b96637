#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva::relay {

// Writes one JSON document front to back; the commas between members and elements are its business.
// Strings are escaped so the text is safe inside HTML as well ("<", ">" and "&" as \u escapes).
class JsonWriter {
 public:
  JsonWriter& BeginObject();
  JsonWriter& EndObject();
  JsonWriter& BeginArray();
  JsonWriter& EndArray();
  JsonWriter& Key(std::string_view key);
  JsonWriter& String(std::string_view value);
  JsonWriter& Number(std::int64_t value);
  JsonWriter& Bool(bool value);
  JsonWriter& Null();

  const std::string& Text() const { return text_; }

 private:
  void Separate();
  void Quoted(std::string_view value);

  std::string text_;
  std::vector<bool> firstInContainer_;
  bool afterKey_ = false;
};

}  // namespace korva::relay

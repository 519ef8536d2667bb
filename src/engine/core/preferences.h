#pragma once
// The game's stored values as core sees them: the world is handed a store at
// start-up (the platform's file, or memory in tests).
#include <cstdint>
#include <map>
#include <string>

namespace te {

// A store of 32-bit integers by string key. Reading an absent key gives 0.
class Preferences {
 public:
  virtual ~Preferences() = default;
  virtual int32_t getInt(const std::string& key) const = 0;
  virtual void setInt(const std::string& key, int32_t value) = 0;
  // Whether the key was ever stored (a stored 0 included).
  virtual bool has(const std::string& key) const = 0;
};

// Kept in memory only (tests, and the fallback when no file can be written).
class MemoryPreferences : public Preferences {
 public:
  int32_t getInt(const std::string& key) const override;
  void setInt(const std::string& key, int32_t value) override { values_[key] = value; }
  bool has(const std::string& key) const override { return values_.count(key) > 0; }
  const std::map<std::string, int32_t>& values() const { return values_; }

 protected:
  std::map<std::string, int32_t> values_;
};

}  // namespace te

#include <gtest/gtest.h>

#include <cmath>

#include "common/json_writer.h"

TEST(JsonWriter, EscapesAndNesting) {
  std::string out;
  zek::JsonWriter w(out);
  w.begin_object();
  w.key("s").string("a\"b\\c\b\f\n\r\t\x01/\xc3\xa9");
  w.key("l").begin_array().uint(1).boolean(false).null().number(1.5).number(std::nan("")).end_array();
  w.key("o").begin_object().end_object();
  w.end_object();
  EXPECT_EQ(out, "{\"s\":\"a\\\"b\\\\c\\b\\f\\n\\r\\t\\u0001/\xc3\xa9\",\"l\":[1,false,null,1.5,null],\"o\":{}}");
}

#pragma once

// Everything other modules need of the records: the types, their readers and their writers.

#include "data/json_reader.hpp"
#include "data/json_writer.hpp"
#include "data/records.hpp"

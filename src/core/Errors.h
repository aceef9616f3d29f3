#pragma once
// The program's exceptions. The application-wide handler sorts errors into four
// kinds by type, then recognises their texts:
//   kind 1  DatasetError     - the dataset layer (fields, parameters, locate, edit state)
//   kind 2  ConversionError  - text that is not a valid number or date
//   kind 3  (none: invalid memory access is not recoverable here)
//   kind 4  everything else  - DatabaseError (Firebird status text), FileError, plain std::exception
// Two control-flow exceptions are not errors: SilentCancel ends an operation after the
// user was already told why; EndProgram asks the program to end.
#include <stdexcept>
#include <string>

namespace kavi {

class AppError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class DatasetError : public AppError {
public:
    using AppError::AppError;
};

class ConversionError : public AppError {
public:
    using AppError::AppError;
};

class DatabaseError : public AppError {
public:
    explicit DatabaseError(const std::string& text, int sqlCode = 0, long gdsCode = 0)
        : AppError(text), sqlCode_(sqlCode), gdsCode_(gdsCode) {}
    int sqlCode() const { return sqlCode_; }
    long gdsCode() const { return gdsCode_; }

private:
    int sqlCode_;
    long gdsCode_;
};

class FileError : public AppError {
public:
    using AppError::AppError;
};

class SilentCancel : public std::exception {
public:
    const char* what() const noexcept override { return "operation cancelled"; }
};

class EndProgram : public std::exception {
public:
    explicit EndProgram(int code = 1) : code_(code) {}
    int code() const { return code_; }
    const char* what() const noexcept override { return "program ends"; }

private:
    int code_;
};

}  // namespace kavi

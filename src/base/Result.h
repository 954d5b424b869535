// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <utility>

// How an operation that can fail for a reason says so: `Result<T>` holds either what it made or
// why it could not, in words fit to show the reader; `Outcome` is the same for an operation that
// makes nothing. A failure is written `return Failure(reason);`, a success by returning the value
// (or `return {};` for an Outcome).

struct Failure {
    explicit Failure(QString why) : reason(std::move(why)) {}
    QString reason;
};

template <typename T>
class [[nodiscard]] Result {
public:
    // Implicit, so that a function returns its value or a Failure as it stands.
    Result(T value) : value_(std::move(value)) {}
    Result(Failure failure) : reason_(std::move(failure.reason)) {}

    bool Ok() const { return value_.has_value(); }
    explicit operator bool() const { return Ok(); }
    // Only after Ok().
    const T& Value() const& { return Checked(); }
    T&& Value() && {
        Q_ASSERT(value_.has_value());
        return std::move(*value_);
    }
    const T& operator*() const& { return Checked(); }
    const T* operator->() const { return &Checked(); }
    // Why it failed; empty on success.
    const QString& Reason() const { return reason_; }

private:
    const T& Checked() const {
        Q_ASSERT(value_.has_value());
        return *value_;
    }

    std::optional<T> value_;
    QString reason_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Failure failure) : ok_(false), reason_(std::move(failure.reason)) {}

    bool Ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    const QString& Reason() const { return reason_; }

private:
    bool ok_ = true;
    QString reason_;
};

using Outcome = Result<void>;

#pragma once

// Shares of two video networks; nothing reads them.
struct AdsConform {
    int m_FirstShare = 50;
    int m_SecondShare = 50;

    bool operator==(const AdsConform&) const = default;
};

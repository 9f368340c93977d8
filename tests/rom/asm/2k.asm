; 2K: one bank of 2K, nothing more.
        include bank.inc
        BANK_START $0, $F800
        BANK_END $800, $10000, $F800

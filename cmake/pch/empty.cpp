// The donor of a shared precompiled header: it compiles the header and nothing else.

// A library that is not an application module: it lacks the entry.
extern "C" __attribute__((visibility("default"))) int not_the_entry() {
    return 0;
}

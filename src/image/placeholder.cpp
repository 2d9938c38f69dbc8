// Removed once the first picture sources arrive.

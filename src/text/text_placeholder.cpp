// Replaced by the text operations.

// Placeholder for a library whose units are not written yet.

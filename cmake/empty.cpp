// Anchor source: the shared libraries are assembled from component archives.

# Embedded images and font atlases, looked up by name (filled by the resource generator).

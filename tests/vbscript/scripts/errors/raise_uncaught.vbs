Err.Raise 5001, "Post", "Custom failure"
' expect error: Custom failure (line 1)

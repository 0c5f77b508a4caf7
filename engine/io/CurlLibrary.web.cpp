// The page downloads through the browser (HttpClient.web.cpp): there is no libcurl to open.

# Settings of the build. They are compiled into the module (and the server's defaults) so that
# the app needs no configuration file. The defaults point at the local backend.
set(PANELWISE_BACKEND_URL "http://127.0.0.1:54321" CACHE STRING "Backend base URL")
# The anonymous key is a public identifier of the project, not a secret.
set(PANELWISE_ANON_KEY
    "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJpc3MiOiJwYW5lbHdpc2UtbG9jYWwiLCJyZWYiOiJsb2NhbCIsInJvbGUiOiJhbm9uIiwiaWF0IjoxNzY1NzYzMjAwLCJleHAiOjIwODEzMzkyMDB9.bG9jYWwtYW5vbi1rZXktcGFuZWx3aXNlLWRldmVsb3BtZW50"
    CACHE STRING "Backend anonymous key")
set(PANELWISE_CONFIRM_LINK "panelwise://login-callback" CACHE STRING "Sign-up confirmation link address")
set(PANELWISE_SUPPORT_EMAIL "support@panelwise.local" CACHE STRING "Support email address")
set(PANELWISE_PRIVACY_COMPANY "Panelwise Ltd" CACHE STRING "Operating company named in the privacy notice")
set(PANELWISE_PRIVACY_CONTACT "privacy@panelwise.local" CACHE STRING "Privacy contact address")
set(PANELWISE_PRIVACY_REGULATOR "https://ico.org.uk" CACHE STRING "Data-protection regulator's web address")
set(PANELWISE_PRIVACY_HOSTING "Supabase" CACHE STRING "Hosting provider named in the privacy notice")
set(PANELWISE_PRIVACY_EMAIL_PROVIDER "Resend" CACHE STRING "Email provider named in the privacy notice")

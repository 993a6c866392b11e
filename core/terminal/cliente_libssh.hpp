#pragma once
// The SSH client is a plug-in (libzerezi_ssh.so, on libssh) beside the
// application's libraries, opened the first time a terminal connects or a
// conversation asks for SFTP, so that libssh and its crypto library stay out
// of a session that never connects.

namespace zerezi {

// Plugs the client into the terminals and the conversations' SFTP cache.
void instalarClienteLibssh();

} // namespace zerezi

#pragma once
// Whether a project lives where this device can reach it as its own.
namespace zerezi {

struct Projeto;

// SSH and LAN-folder projects always; a local one when this device owns it,
// or, without an owner, when its path fits this platform.
bool daquiMesmo(const Projeto& projeto);

} // namespace zerezi

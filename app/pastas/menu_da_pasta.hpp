#pragma once
// What a folder group's menu offers, worked out from the folder's project.
#include <string>
#include <vector>

#include "app/pastas/opcoes_do_menu.hpp"

namespace zerezi {
struct Projeto;
}

namespace zerezi::pastas {

struct CondicoesDaPasta {
  bool existe = false;        // a known project bears the folder's name
  bool faltando = false;      // its folder has been missing for a while
  bool ssh = false;
  bool desteAparelho = false; // the project belongs to this computer
  bool conectado = false;     // a terminal is connected to its host
  bool pastaLocal = false;    // it lives in a local folder (not SSH, not LAN)
  bool abreAqui = false;      // this device can open it as its own

  bool podeReconectar() const { return ssh && desteAparelho && !conectado; }
  bool localAqui() const { return existe && desteAparelho && pastaLocal; }
};

// False for a cloud-hosted project; true without an owner device; otherwise
// whether the owner is this computer.
bool desteAparelho(const Projeto& projeto, const std::string& esteAparelho);

// `projeto`: the known project with the folder's name, or none.
CondicoesDaPasta condicoesDaPasta(const Projeto* projeto, bool conectado, const std::string& esteAparelho);

// The offered entries in the order of the anchored dropdown or, with
// `noPonteiro`, of the menu at the pointer (missing-folder fixes first).
std::vector<OpcaoDoMenu> opcoesDaPasta(const CondicoesDaPasta& c, bool noPonteiro);

// The texts of the delete dialogs.
std::string textoDaPastaVazia(const std::string& nome);
std::string textoDaPastaComConversas(const std::string& nome, int quantidade);

// The chooser's answer for "Nova pasta...", which no typed name can equal.
const std::string& respostaNovaPasta();

} // namespace zerezi::pastas

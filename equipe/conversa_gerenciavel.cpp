#include "equipe/conversa_gerenciavel.hpp"

#include <utility>

#include "equipe/equipe_estado.hpp"

namespace zerezi {

ConversaGerenciavel::ConversaGerenciavel(nlohmann::json sala) : sala_(std::move(sala)) {
  if (!sala_.is_object()) sala_ = nlohmann::json::object();
}

bool ConversaGerenciavel::marcado(const char* chave) const {
  auto it = sala_.find(chave);
  return it != sala_.end() && it->is_boolean() && it->get<bool>();
}

std::string ConversaGerenciavel::texto(const char* chave) const {
  auto it = sala_.find(chave);
  if (it == sala_.end() || it->is_null()) return {};
  if (it->is_string()) return it->get<std::string>();
  return it->dump();
}

std::string ConversaGerenciavel::id() const { return texto("id"); }
std::string ConversaGerenciavel::nome() const { return texto("nome"); }
std::string ConversaGerenciavel::equipeNome() const { return texto("equipe_nome"); }
std::string ConversaGerenciavel::tipo() const { return texto("tipo"); }
bool ConversaGerenciavel::pessoal() const { return marcado("pessoal"); }
bool ConversaGerenciavel::temPessoas() const { return tipo() != "direta"; }
bool ConversaGerenciavel::restrita() const { return marcado("restrita") || tipo() == "grupo"; }
bool ConversaGerenciavel::souDonoDaConversa() const { return marcado("sou_dono_conversa"); }
std::string ConversaGerenciavel::meuPapelNaEquipe() const { return texto("meu_papel_equipe"); }
bool ConversaGerenciavel::souAdminDaEquipe() const {
  const auto papel = meuPapelNaEquipe();
  return papel == "dono" || papel == "admin";
}
bool ConversaGerenciavel::podeGerenciar() const { return marcado("pode_gerenciar"); }
bool ConversaGerenciavel::podeExcluir() const { return marcado("pode_excluir"); }
bool ConversaGerenciavel::arquivada() const { return marcado("arquivada"); }
bool ConversaGerenciavel::canalArquivado() const { return marcado("arquivada_sala"); }
bool ConversaGerenciavel::silenciada() const { return marcado("silenciada"); }
bool ConversaGerenciavel::fixada() const { return marcado("fixada"); }

bool ConversaGerenciavel::podeSair() const {
  const auto t = tipo();
  if (t == "direta") return false;
  // The owner and the managers of a shared personal chat keep it.
  if (pessoal()) return !souDonoDaConversa() && !podeGerenciar();
  if (restrita()) return !(t == "ia" && souDonoDaConversa());
  return false;
}

bool ConversaGerenciavel::podeLevarParaEquipe() const {
  return tipo() == "ia" && pessoal() && podeGerenciar() && !EquipeEstado::instance().equipes().empty();
}

bool ConversaGerenciavel::podeTirarDaEquipe() const { return tipo() == "ia" && !pessoal() && podeGerenciar(); }

bool ConversaGerenciavel::podePararCompartilhar() const {
  return tipo() == "ia" && pessoal() && marcado("compartilhamento_ativo") && marcado("pode_parar_compartilhar");
}

} // namespace zerezi

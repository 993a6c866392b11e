#pragma once
// A read-only view over one room map of the team service: what kind of room
// it is and which of the room's actions the signed-in person may take there.
// It decides nothing itself; it only combines the flags the service sent.
#include <string>

#include <nlohmann/json.hpp>

namespace zerezi {

class ConversaGerenciavel {
public:
  explicit ConversaGerenciavel(nlohmann::json sala);

  const nlohmann::json& sala() const { return sala_; }

  std::string id() const;
  std::string nome() const;
  std::string equipeNome() const;
  std::string tipo() const; // "canal", "grupo", "direta", "ia"; empty when missing
  bool pessoal() const;
  bool temPessoas() const;
  bool restrita() const;
  bool souDonoDaConversa() const;
  std::string meuPapelNaEquipe() const;
  bool souAdminDaEquipe() const;
  bool podeGerenciar() const;
  bool podeExcluir() const;
  bool arquivada() const;
  bool canalArquivado() const;
  bool silenciada() const;
  bool fixada() const;
  bool podeSair() const;
  // Needs the person to belong to a team (EquipeEstado).
  bool podeLevarParaEquipe() const;
  bool podeTirarDaEquipe() const;
  bool podePararCompartilhar() const;

private:
  // Only the JSON value true counts: a text "true" or a number is false.
  bool marcado(const char* chave) const;
  std::string texto(const char* chave) const;

  nlohmann::json sala_;
};

} // namespace zerezi

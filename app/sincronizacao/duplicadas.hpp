#pragma once
// Two local copies of one server conversation: finding them and joining
// their histories into one.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/estado/familia.hpp"
#include "base/tarefa.hpp"

namespace zerezi {

class Conversation;
class ZiVidu;

// A local conversation that may still be waiting for its server copy.
bool podeSerGemeaPendente(const Conversation& conversa, const std::string& dono);
// Whether two first prompts say the same (case, spacing and a cut-off end aside).
bool mesmasFalas(const std::string& x, const std::string& y);

class DuplicadasDaConta : public FamiliaDoEstado<DuplicadasDaConta> {
public:
  DuplicadasDaConta();
  ~DuplicadasDaConta();

  // Finds and joins duplicate pairs; the number of pairs joined.
  base::Tarefa<int> conferirDuplicadas(ZiVidu cliente);
  // The conversation that stays, or none when nothing was joined now
  // (the same conversation, or the join waits for both to be free).
  base::Tarefa<std::optional<Conversation>> _juntarDuplicadas(Conversation a, Conversation b, std::string caminho,
                                                               std::string criterio);
  // Joins the pair once neither is busy; started, not awaited.
  void _juntarQuandoLivre(std::string idA, std::string idB, std::string caminho, std::string criterio);

private:
  struct Internos;
  std::unique_ptr<Internos> internos_;
};

} // namespace zerezi

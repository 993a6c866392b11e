#include "app/sincronizacao/duplicadas.hpp"

#include "app/estado/app_state.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

struct DuplicadasDaConta::Internos {};

DuplicadasDaConta::DuplicadasDaConta() : internos_(std::make_unique<Internos>()) {}
DuplicadasDaConta::~DuplicadasDaConta() = default;

bool podeSerGemeaPendente(const Conversation&, const std::string&) { return false; }
bool mesmasFalas(const std::string&, const std::string&) { return false; }

base::Tarefa<int> DuplicadasDaConta::conferirDuplicadas(ZiVidu) { co_return 0; }

base::Tarefa<std::optional<Conversation>> DuplicadasDaConta::_juntarDuplicadas(Conversation, Conversation,
                                                                                std::string, std::string) {
  co_return std::nullopt;
}

void DuplicadasDaConta::_juntarQuandoLivre(std::string, std::string, std::string, std::string) {}

} // namespace zerezi

#pragma once
// The executor channel driven end to end: a signed-in account on the fake
// service, one stored pairing, a local project with a conversation of this
// account, and the fake's pairing routes that seal operations, check the
// poll proof and open the answers. A handler of any operation can be driven
// through it: offer a payload, run a round, read the opened answer.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/canal_do_executor.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/operacoes/apoio.hpp"
#include "tests/comum/arquivos.hpp"
#include "tests/comum/store_nos_servicos.hpp"
#include "tests/fakes/pareamentos_do_executor.hpp"

namespace teste {

class CanalDeTeste : public ComServico {
protected:
  static constexpr const char* kPareamento = "pair-0123456789abcdef0123456789abcdef";
  static constexpr const char* kSegredo = "segredo-do-canal-0123456789abcdef-ç";
  static constexpr const char* kAparelho = "aparelho-1";
  static constexpr const char* kConta = "ana@x.com";

  void SetUp() override {
    ComServico::SetUp();
    servicos.emplace(*store, zerezi::Projetos::instance(), zerezi::Permissoes::instance(),
                     zerezi::Terminais::instance());
    zerezi::Permissoes::instance().aoPerguntar = [](zerezi::Capacidade, std::string) -> base::Tarefa<bool> {
      co_return true;
    };
    entrarNaConta();
    entrar(kConta);
    base::rodar(store->setIdAparelho(kAparelho));
    base::rodar(store->salvarCanalExecutor(kPareamento, kSegredo, agora() + 3600));
    pareamentos.parear(kPareamento, kSegredo, kAparelho);

    pasta = raiz_ + "/projeto-do-canal";
    std::filesystem::create_directories(pasta + "/src");
    escreverArquivo(pasta + "/src/ola.txt", "olá do canal\n");
    escreverArquivo(pasta + "/LEIAME.md", "# projeto\n");
    zerezi::Projeto p;
    p.nome = "projeto-do-canal";
    p.caminho = pasta;
    base::rodar(zerezi::Projetos::instance().registrarSemAbrir(p));
    projeto = *zerezi::Projetos::instance().porNome(p.nome);
    conversa = gravarConversa("Conversa do canal", 1000, p.nome);
    pareamentos.definirConversa(kPareamento, conversa.id());
  }

  void TearDown() override {
    zerezi::Permissoes::instance().aoPerguntar = {};
    ComServico::TearDown();
    servicos.reset();
  }

  // The signed-in account, as the list and the task owner key see it.
  void entrar(const std::string& email) {
    zerezi::ZuAccount a;
    a.id = email;
    a.email = email;
    zerezi::sincronizacaoDaConta(*estado).conta = a;
    base::rodar(store->setContaLocal(email));
  }

  static std::int64_t agora() { return g_get_real_time() / 1000000; }

  // A sealed operation for the conversation, left at the service.
  nlohmann::json oferecer(const std::string& id, nlohmann::ordered_json payload,
                          nlohmann::json extras = nlohmann::json::object()) {
    if (!extras.contains("conversation_id")) extras["conversation_id"] = conversa.id();
    return pareamentos.oferecer(kPareamento, id, payload, std::move(extras));
  }

  void rodada() { base::rodar(zerezi::canalDoExecutor(*estado)._consultarCanalExecutor()); }

  // The opened answer of the one completion of `id`; none when unanswered.
  std::optional<fakes::PareamentosDoExecutor::Conclusao> respostaDe(const std::string& id) const {
    std::optional<fakes::PareamentosDoExecutor::Conclusao> r;
    for (const auto& c : pareamentos.conclusoes) {
      if (c.operacao != id) continue;
      EXPECT_FALSE(r) << "answered twice: " << id;
      r = c;
    }
    return r;
  }

  fakes::PareamentosDoExecutor pareamentos{servico};
  std::optional<StoreNosServicos<zerezi::Projetos, zerezi::Permissoes, zerezi::Terminais>> servicos;
  std::string pasta;
  zerezi::Projeto projeto;
  zerezi::Conversation conversa{"", "", "", "", "", 0, 0};
};

} // namespace teste

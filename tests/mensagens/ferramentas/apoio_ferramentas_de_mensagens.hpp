#pragma once
// The chat's state over the fake AI provider, beside an inbox state signed in
// to the fake account service with a real encrypted store, and the inbox
// tools pointed at that inbox. The clock of the tools stands still at
// 10:00 UTC of the fake service's day; TZ is UTC.
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/ferramentas/executor/ferramentas.hpp"
#include "core/permissoes/permissoes.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/ferramentas_de_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace teste {

inline constexpr std::int64_t kMeiaNoite = 1767225600; // 2026-01-01 00:00 UTC, the fake's "agora"
inline constexpr std::int64_t kAgora = kMeiaNoite + 10 * 3600;
inline constexpr const char* kZap = "whatsapp:1";

class FerramentasDeMensagensTeste : public TurnosTeste {
protected:
  void SetUp() override {
    g_setenv("TZ", "UTC", TRUE);
    tzset();
    TurnosTeste::SetUp();
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ferramentas-mensagens-bus", TRUE);
    caixa = &servico.atenderMensagens();
    caixa->agora = kAgora;
    caixa->contas = contas({{kZap, "whatsapp", "responder", "Loja"}});
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      return zerezi::ContaEmUso{servico.endereco(), contaAtual, "perfil-zerezi"};
    });
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      if (contaAtual.empty()) co_return std::nullopt;
      co_return zerezi::MensagensApi::Credencial{servico.endereco(), "chave-da-conta"};
    });
    // The process's inbox keeps the store of its account: each test signs in anew.
    static int entradas = 0;
    contaAtual = "conta-ana-" + std::to_string(++entradas);
    if (daInstancia) {
      inbox = &zerezi::MensagensEstado::instance();
    } else {
      propria = std::make_unique<zerezi::MensagensEstado>();
      inbox = propria.get();
    }
    zerezi::MensagensEstado::Ganchos g;
    g.idDoAparelho = []() -> base::Tarefa<std::string> { co_return "aparelho-1"; };
    g.pastaDasChaves = [this] { return raiz_ + "/chaves"; };
    inbox->instalar(std::move(g));
    auto& f = zerezi::FerramentasDeMensagens::instance();
    f.usar(*inbox);
    f.agora = [] { return kAgora; };
    // What start-up installs: the executor hands "mensagens_" calls to the tools.
    zerezi::Ferramentas::instance().vizinhos.mensagens =
        [](std::string nome, nlohmann::ordered_json args) -> base::Tarefa<zerezi::ResultadoDeModulo> {
      auto chamada = zerezi::FerramentasDeMensagens::instance().executar(std::move(nome), std::move(args));
      auto r = co_await std::move(chamada);
      co_return zerezi::ResultadoDeModulo{r.ok, std::move(r.rotulo), std::move(r.saida)};
    };
    zerezi::Permissoes::instance().aoPerguntar = [this](zerezi::Capacidade c,
                                                        std::string pedido) -> base::Tarefa<bool> {
      perguntas.push_back(std::string(zerezi::idDe(c)) + " " + pedido);
      if (antesDeResponder) antesDeResponder();
      co_return responder;
    };
    carregar();
  }

  void TearDown() override {
    zerezi::Permissoes::instance().aoPerguntar = {};
    zerezi::Ferramentas::instance().vizinhos.mensagens = {};
    auto& f = zerezi::FerramentasDeMensagens::instance();
    f.soltar();
    f.agora = {};
    inbox->limpar();
    inbox->instalar({});
    base::rodar(zerezi::BancoMensagens::fechar());
    propria.reset();
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    TurnosTeste::TearDown();
  }

  struct Conta {
    std::string id, canal, papel, apelido;
  };
  static std::string contas(const std::vector<Conta>& lista) {
    nlohmann::json r = nlohmann::json::array();
    for (const auto& c : lista)
      r.push_back({{"id", c.id}, {"canal", c.canal}, {"papel", c.papel}, {"apelido", c.apelido}});
    return r.dump();
  }
  // Reads the accounts the fake answers now.
  void carregar() { base::rodar(inbox->carregar()); }

  std::shared_ptr<zerezi::BancoMensagens> banco() { return base::rodar(inbox->banco()); }

  // A stored conversation whose customer last wrote at `entrada` (0: never).
  void conversa(const std::string& conta, const std::string& id, const std::string& nome, std::int64_t ultimoEm,
                std::int64_t entrada = kAgora - 600, std::int64_t naoLidas = 0, const std::string& previa = "oi") {
    zerezi::ConversaMsg c;
    c.contaId = conta;
    c.id = id;
    c.nomePerfil = nome;
    c.ultimoEm = ultimoEm;
    c.ultimaEntradaEm = entrada;
    c.naoLidas = naoLidas;
    c.previa = previa;
    base::rodar(banco()->gravarConversa(c));
  }
  // A stored message; `autor` is "visitante", "humano" or "ia".
  void mensagem(const std::string& conta, const std::string& conversa, const std::string& id, std::int64_t ts,
                const std::string& texto, const std::string& autor = "visitante", bool interna = false,
                const std::string& porNome = "") {
    zerezi::MensagemMsg m;
    m.contaId = conta;
    m.conversaId = conversa;
    m.id = id;
    m.ts = ts;
    m.texto = texto;
    m.minha = autor != "visitante";
    m.interna = interna;
    m.autorTipo = autor;
    m.origem = autor == "visitante" ? "webhook" : "app";
    m.porNome = porNome;
    base::rodar(banco()->gravarMensagem(m, "eu", {}, false));
  }

  zerezi::FerramentasDeMensagens::Resultado executar(const std::string& nome, nlohmann::ordered_json args = {}) {
    if (args.is_null()) args = nlohmann::ordered_json::object();
    return base::rodar(zerezi::FerramentasDeMensagens::instance().executar(nome, std::move(args)));
  }

  void permitir(zerezi::Permissao p) {
    base::rodar(zerezi::Permissoes::instance().definir(zerezi::Capacidade::mensagens, p));
  }

  // The text sends that reached the fake service, as their bodies.
  std::vector<nlohmann::json> envios() const {
    std::vector<nlohmann::json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "POST" && p.caminho.starts_with("/zu/mensagens/conta/") && p.caminho.ends_with("/texto"))
        r.push_back(nlohmann::json::parse(p.corpo));
    return r;
  }

  fakes::ServicoDeConta servico;
  fakes::ServicoDeConta::CaixaDeMensagens* caixa = nullptr;
  std::string contaAtual;
  // The process's inbox (as start-up hands it to the tools) or one of the test's own.
  bool daInstancia = false;
  std::unique_ptr<zerezi::MensagensEstado> propria;
  zerezi::MensagensEstado* inbox = nullptr;
  std::vector<std::string> perguntas;
  bool responder = true;
  std::function<void()> antesDeResponder;
};

} // namespace teste

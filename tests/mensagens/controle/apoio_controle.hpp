#pragma once
// The local controller's tests: one signed-in account ("u1") on the fake
// account service, its inbox accounts, and a real store in a private folder.
#include <gtest/gtest.h>
#include <glib.h>

#include <ctime>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_controle {

using nlohmann::json;

inline std::int64_t agora() { return static_cast<std::int64_t>(std::time(nullptr)); }

class BaseDoControle : public ::testing::Test {
protected:
  void SetUp() override {
    zerezi::Idioma::aplicar("pt");
    gchar* p = g_dir_make_tmp("controle-mensagens-XXXXXX", nullptr);
    pasta = p;
    g_free(p);
    xdgAntes = g_getenv("XDG_DATA_HOME") ? std::optional<std::string>(g_getenv("XDG_DATA_HOME")) : std::nullopt;
    g_setenv("XDG_DATA_HOME", pasta.c_str(), TRUE);
    // No bus: the store's key lives in its side file.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/controle-mensagens-bus", TRUE);
    caixa = &servico.atenderMensagens();
    caixa->contas = json::array({
                                    {{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"apelido", "Loja"}},
                                    {{"id", "messenger:2"}, {"canal", "messenger"}, {"papel", "responder"}},
                                    {{"id", "telegram:3"}, {"canal", "telegram"}, {"papel", "ver"}},
                                })
                        .dump();
    endereco = servico.endereco();
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::MensagensApi::usar([this]() -> base::Tarefa<std::optional<zerezi::MensagensApi::Credencial>> {
      if (conta.empty()) co_return std::nullopt;
      co_return zerezi::MensagensApi::Credencial{endereco, "chave-da-conta"};
    });
    estado_ = std::make_unique<zerezi::MensagensEstado>();
    zerezi::MensagensEstado::Ganchos g;
    g.pastaDasChaves = [this] { return pasta + "/chaves"; };
    estado_->instalar(std::move(g));
    base::rodar(estado().carregar());
  }

  void TearDown() override {
    controles.clear();
    estado_->parar();
    base::rodar(zerezi::BancoMensagens::fechar());
    estado_.reset();
    zerezi::MensagensApi::esquecer();
    zerezi::MensagensApi::usar({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    if (xdgAntes)
      g_setenv("XDG_DATA_HOME", xdgAntes->c_str(), TRUE);
    else
      g_unsetenv("XDG_DATA_HOME");
    const gchar* argv[] = {"rm", "-rf", pasta.c_str(), nullptr};
    g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                 nullptr, nullptr, nullptr);
  }

  zerezi::MensagensEstado& estado() { return *estado_; }

  zerezi::ControleConversaLocal& controle(std::string caixaId, std::string conversaId = "c1",
                                          zerezi::OpcoesControleLocal opcoes = {}) {
    opcoes.estado = estado_.get();
    opcoes.atendente = &atendente;
    controles.push_back(std::make_unique<zerezi::ControleConversaLocal>(
        [this]() -> base::Tarefa<void> {
          ++notificacoesAbertas;
          co_return;
        },
        std::move(caixaId), std::move(conversaId), opcoes));
    return *controles.back();
  }

  std::shared_ptr<zerezi::BancoMensagens> banco() {
    auto b = base::rodar(estado().banco());
    if (!b) throw std::runtime_error("sem banco");
    return b;
  }

  // A conversation whose last customer message came `idadeS` seconds ago
  // (none when negative).
  void conversa(const std::string& caixaId, const std::string& id, std::int64_t idadeS, std::string nome = "Cliente") {
    zerezi::ConversaMsg c;
    c.contaId = caixaId;
    c.id = id;
    c.ultimoEm = agora() - (idadeS < 0 ? 100 : idadeS);
    c.ultimaEntradaEm = idadeS < 0 ? 0 : agora() - idadeS;
    c.nomePerfil = std::move(nome);
    base::rodar(banco()->gravarConversa(c));
  }

  zerezi::MensagemMsg mensagem(const std::string& caixaId, const std::string& conversaId, const std::string& id,
                               std::int64_t ts, bool minha = false) {
    zerezi::MensagemMsg m;
    m.contaId = caixaId;
    m.conversaId = conversaId;
    m.id = id;
    m.ts = ts;
    m.minha = minha;
    m.texto = "texto " + id;
    m.origem = minha ? "app" : "webhook";
    return m;
  }
  void gravar(zerezi::MensagemMsg m) { base::rodar(banco()->gravarMensagem(std::move(m), "u1")); }

  // The requests the fake got whose path ends with `fim`.
  std::vector<fakes::PedidoAoServico> pedidosPara(const std::string& fim) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.ends_with(fim)) r.push_back(p);
    return r;
  }

  // The failure's text of a task, empty when it succeeded.
  template <typename T>
  static std::string falha(base::Tarefa<T> tarefa) {
    try {
      base::rodar(std::move(tarefa));
    } catch (const std::exception& e) {
      return e.what();
    }
    return {};
  }

  static std::string recusa() { return zerezi::t(std::string("Não foi possível salvar")); }

  fakes::ServicoDeConta servico;
  fakes::ServicoDeConta::CaixaDeMensagens* caixa = nullptr;
  std::string endereco;
  std::string conta = "u1";
  std::string pasta;
  std::optional<std::string> xdgAntes;
  int notificacoesAbertas = 0;
  std::unique_ptr<zerezi::MensagensEstado> estado_;
  zerezi::AtendenteEstado atendente;
  std::vector<std::unique_ptr<zerezi::ControleConversaLocal>> controles;
};

} // namespace teste_controle

// Where a connection's key is found: a key file on this device (the
// project's own, else the one the store keeps for its host), then the
// account's vault through the real service client, under the project's
// reference and then its name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/projetos/projetos.hpp"
#include "core/terminal/credencial_ssh_nuvem.hpp"
#include "data/preferencias/store.hpp"
#include "sync/zi_vidu.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/fakes/servico_de_conta.hpp"

namespace zerezi {
namespace {

using fakes::PedidoAoServico;
using fakes::RespostaDoServico;
using nlohmann::json;

const std::string kChave = "-----BEGIN OPENSSH PRIVATE KEY-----\nAAAA\n-----END OPENSSH PRIVATE KEY-----";

class CredencialSshNuvemTest : public teste::EstadoTeste {
protected:
  std::string arquivo(const std::string& nome, const std::string& conteudo) {
    const auto caminho = raiz_ + "/" + nome;
    std::ofstream(caminho, std::ios::binary) << conteudo;
    return caminho;
  }
  // A key file of exactly `tamanho` bytes.
  std::string arquivoDeTamanho(const std::string& nome, std::size_t tamanho) {
    std::string texto = kChave + "\n";
    texto += std::string(tamanho - texto.size(), 'x');
    return arquivo(nome, texto);
  }
  static Projeto projeto() {
    Projeto p;
    p.nome = "dev";
    p.onde = OndeMora::ssh;
    p.host = "srv.example";
    p.porta = 2222;
    p.usuario = "ana";
    p.caminho = "/srv/app";
    return p;
  }
  // The vault as the account service keeps it, asked through the client.
  BuscaNoCofre cofre() {
    ZiVidu cliente(servico.endereco() + "/v1", "chave-conta");
    return [cliente](std::string id) { return cliente.nuvemChave(std::move(id)); };
  }
  // The references the vault was asked for, in order.
  std::vector<std::string> perguntas() const {
    std::vector<std::string> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho == "/ssh-nuvem/chave") r.push_back(p.consulta);
    return r;
  }
  static std::string consulta(const std::string& id) { return "conexao_id=" + id; }

  fakes::ServicoDeConta servico;
};

TEST_F(CredencialSshNuvemTest, AKeyFileOnThisDeviceComesFirstAndOnlyTheChosenFileCounts) {
  const auto p0 = projeto();
  servico.responder("GET", "/ssh-nuvem/chave",
                    RespostaDoServico{200, json({{"chave_pem", "\n  " + kChave + "\n"}, {"senha_chave", "do-cofre"}}).dump()});
  const auto boa = arquivo("id_boa", "\n\n  " + kChave + "\n\n");
  const auto guardada = arquivo("id_guardada", kChave + "\n");
  const auto texto = arquivo("nao_chave", "isto não é chave");
  struct Caso {
    const char* nome;
    std::string propria;  // the project's own key path
    std::string daStore;  // the path the store keeps for the host
    OrigemDaCredencial origem;
  };
  const Caso casos[] = {
      {"own file, blank lines around", "  " + boa + " ", guardada, OrigemDaCredencial::arquivoLocal},
      {"own file missing: the store's", raiz_ + "/sumiu", guardada, OrigemDaCredencial::arquivoLocal},
      {"no own file: the store's", "", guardada, OrigemDaCredencial::arquivoLocal},
      {"own file not a key: straight to the vault", texto, guardada, OrigemDaCredencial::cofreDaConta},
      {"65535 bytes is read", arquivoDeTamanho("exata", 65535), "", OrigemDaCredencial::arquivoLocal},
      {"65536 bytes is not", arquivoDeTamanho("grande", 65536), guardada, OrigemDaCredencial::cofreDaConta},
      {"nothing on this device", "", "", OrigemDaCredencial::cofreDaConta},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servico.esquecerPedidos();
    if (c.daStore.empty())
      base::rodar(store->deleteSshKeyPath(p0.host, p0.porta, p0.usuario));
    else
      base::rodar(store->writeSshKeyPath(p0.host, p0.porta, p0.usuario, c.daStore));
    auto p = p0;
    p.chave = c.propria;
    const auto r = base::rodar(localizarCredencialSshNuvem(cofre(), p, std::string("frase-local"), store.get()));
    EXPECT_EQ(r.origem, c.origem);
    EXPECT_TRUE(r.pronta());
    if (c.origem == OrigemDaCredencial::arquivoLocal) {
      EXPECT_TRUE(perguntas().empty());
      EXPECT_EQ(r.senha, "frase-local");
      // Trimmed at both ends.
      EXPECT_EQ(r.pem.rfind("-----BEGIN ", 0), 0u);
      EXPECT_FALSE(g_ascii_isspace(r.pem.back()));
    } else {
      EXPECT_EQ(r.pem, kChave);
      EXPECT_EQ(r.senha, "do-cofre");
    }
  }
}

TEST_F(CredencialSshNuvemTest, TheVaultIsAskedByReferenceThenByNameEachOnceAndNeverFails) {
  auto p = projeto();
  const std::string ref = consulta(p.referenciaCofreSsh());
  struct Caso {
    const char* nome;
    std::string nomeDoProjeto;
    RespostaDoServico porReferencia;
    RespostaDoServico porNome;
    OrigemDaCredencial origem;
    std::vector<std::string> perguntadas;
  };
  const RespostaDoServico chave{200, json({{"chave_pem", kChave}}).dump()};
  const Caso casos[] = {
      {"found by reference: the name is never asked", "dev", chave, chave, OrigemDaCredencial::cofreDaConta, {ref}},
      {"reference fails, the name holds it", "dev", RespostaDoServico{500, R"({"error":"caiu"})"}, chave,
       OrigemDaCredencial::cofreDaConta, {ref, consulta("dev")}},
      {"not a key under either", "dev", RespostaDoServico{200, json({{"chave_pem", 42}}).dump()},
       RespostaDoServico{404, R"({"error":"nada"})"}, OrigemDaCredencial::ausente, {ref, consulta("dev")}},
      {"the name is the reference: asked once", p.referenciaCofreSsh(), RespostaDoServico{200, "{}"},
       RespostaDoServico{200, "{}"}, OrigemDaCredencial::ausente, {ref}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nome);
    servico.esquecerPedidos();
    p.nome = c.nomeDoProjeto;
    servico.responder("GET", "/ssh-nuvem/chave", [&](const PedidoAoServico& pedido) {
      return pedido.consulta == ref ? c.porReferencia : c.porNome;
    });
    const auto r = base::rodar(localizarCredencialSshNuvem(cofre(), p, std::nullopt, store.get()));
    EXPECT_EQ(r.origem, c.origem);
    EXPECT_EQ(r.pronta(), c.origem != OrigemDaCredencial::ausente);
    EXPECT_EQ(perguntas(), c.perguntadas);
  }

  // A service that cannot be reached at all: the empty credential, no throw.
  ZiVidu longe("http://127.0.0.1:1/v1", "k");
  const auto r = base::rodar(localizarCredencialSshNuvem(
      [longe](std::string id) { return longe.nuvemChave(std::move(id)); }, p, std::nullopt, store.get()));
  EXPECT_EQ(r.origem, OrigemDaCredencial::ausente);
  EXPECT_TRUE(r.pem.empty());
}

} // namespace
} // namespace zerezi

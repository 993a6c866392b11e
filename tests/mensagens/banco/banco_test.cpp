// The encrypted inbox store on a real SQLite file in a private data folder,
// with no secret service on the bus (so the key lives in its side file).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "data/banco/sqlite.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "tests/mensagens/banco/apoio_banco.hpp"

namespace banco_mensagens_teste {

using nlohmann::json;
using zerezi::BancoMensagens;
using zerezi::ConversaMsg;
using zerezi::CriptoMensagens;
using zerezi::MensagemMsg;
namespace sqlite = zerezi::sqlite;

constexpr const char* kConta = "whatsapp:100";
constexpr const char* kSite = "site:abc";

MensagemMsg msg(json e) { return MensagemMsg::deEvento(e); }

MensagemMsg doCliente(const std::string& conta, const std::string& conversa, const std::string& id, std::int64_t ts,
                      const std::string& texto = "oi", const std::string& origem = "webhook") {
  return msg({{"conta", conta}, {"conversa", conversa}, {"id", id}, {"ts", ts}, {"origem", origem}, {"texto", texto}});
}

MensagemMsg nota(const std::string& conta, const std::string& conversa, const std::string& id, std::int64_t ts,
                 const std::string& texto, const std::string& porId = "site") {
  return msg({{"t", "nota"},
              {"conta", conta},
              {"conversa", conversa},
              {"id", id},
              {"ts", ts},
              {"texto", texto},
              {"por", {{"id", porId}}}});
}

class BancoMensagensTeste : public ::testing::Test {
protected:
  void SetUp() override {
    g_setenv("XDG_DATA_HOME", pasta_.caminho().c_str(), TRUE);
    // No bus at all: the key goes to its side file, never to the keyring
    // of whoever runs the tests.
    g_setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/banco-mensagens-bus", TRUE);
    banco = base::rodar(BancoMensagens::de("dono-1"));
  }
  void TearDown() override { base::rodar(BancoMensagens::fechar()); }

  bool gravar(const MensagemMsg& m, const std::string& eu = "eu", bool contar = true) {
    return base::rodar(banco->gravarMensagem(m, eu, {}, contar));
  }
  ConversaMsg conversa(const std::string& conta, const std::string& id) {
    auto c = base::rodar(banco->conversa(conta, id));
    EXPECT_TRUE(c.has_value()) << conta << "|" << id;
    return c.value_or(ConversaMsg{});
  }
  MensagemMsg mensagem(const std::string& conta, const std::string& id) {
    auto m = base::rodar(banco->mensagem(conta, id));
    EXPECT_TRUE(m.has_value()) << conta << "|" << id;
    return m.value_or(MensagemMsg{});
  }
  // A second connection to the same file, for what a test sets up or checks
  // beneath the store.
  sqlite::Conexao cru() { return sqlite::Conexao(banco->caminho(), sqlite::Modo::leituraEEscrita); }
  std::string chave() {
    std::string bytes;
    auto texto = teste_banco::aparar(teste_banco::lerArquivo(BancoMensagens::pasta() + "/" +
                                                            BancoMensagens::nomeDoBanco("dono-1") + ".chave"));
    EXPECT_TRUE(CriptoMensagens::deTexto(texto, bytes));
    return bytes;
  }

  teste_banco::Pasta pasta_;
  std::shared_ptr<BancoMensagens> banco;
};

// ---- files, opening and closing ----

TEST_F(BancoMensagensTeste, NomesDosArquivosNaoRevelamAConta) {
  const auto a = BancoMensagens::nomeDoBanco("dono-1");
  const auto b = BancoMensagens::nomeDoBanco("dono-2");
  EXPECT_EQ(a.size(), 24u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a, BancoMensagens::nomeDoBanco("dono-1"));
  EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(banco->caminho(), BancoMensagens::pasta() + "/" + a + ".db");
  EXPECT_EQ(teste_banco::modo(BancoMensagens::pasta()), 0700u);
  GDir* d = g_dir_open(BancoMensagens::pasta().c_str(), 0, nullptr);
  ASSERT_NE(d, nullptr);
  while (const char* nome = g_dir_read_name(d)) EXPECT_EQ(std::string(nome).find("dono"), std::string::npos) << nome;
  g_dir_close(d);
}

TEST_F(BancoMensagensTeste, AberturasSimultaneasDividemUmaETrocaDeContaFechaAAnterior) {
  base::rodar(BancoMensagens::fechar());
  banco.reset();
  std::shared_ptr<BancoMensagens> a, b;
  auto juntas = [&]() -> base::Tarefa<void> {
    auto ta = BancoMensagens::de("dono-1");
    auto tb = BancoMensagens::de("dono-1");
    bool fimA = false;
    base::disparar([](auto t, auto& r, bool& fim) -> base::Tarefa<void> {
      r = co_await std::move(t);
      fim = true;
    }(std::move(ta), a, fimA),
                   "abertura de teste");
    b = co_await std::move(tb);
    while (!fimA) co_await base::esperar(std::chrono::milliseconds(1));
  };
  base::rodar(juntas());
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_EQ(BancoMensagens::aberto(), a);

  auto outro = base::rodar(BancoMensagens::de("dono-2"));
  EXPECT_EQ(outro->dono(), "dono-2");
  EXPECT_EQ(BancoMensagens::aberto(), outro);
  EXPECT_NE(outro->caminho(), a->caminho());
  // The old instance's connection is closed: it cannot write any more.
  EXPECT_ANY_THROW(base::rodar(a->zerarNaoLidas(kConta, "x")));
  banco = outro;
}

// The account changed while its store was still opening: the opening ends
// closed, and no store stays open for the account that left.
TEST_F(BancoMensagensTeste, FecharDuranteAAberturaNaoDeixaOBancoAberto) {
  base::rodar(BancoMensagens::fechar());
  banco.reset();
  auto corrida = []() -> base::Tarefa<std::string> {
    std::string resultado = "pendente";
    base::disparar(
        [](std::string& r) -> base::Tarefa<void> {
          try {
            auto t = BancoMensagens::de("dono-3");
            co_await std::move(t);
            r = "aberto";
          } catch (const std::exception& e) {
            r = e.what();
          }
        }(resultado),
        "abertura de teste");
    auto f = BancoMensagens::fechar();
    co_await std::move(f);
    while (resultado == "pendente") co_await base::esperar(std::chrono::milliseconds(1));
    co_return resultado;
  };
  EXPECT_EQ(base::rodar(corrida()), "o banco foi fechado");
  EXPECT_EQ(BancoMensagens::aberto(), nullptr);
  // The next opening of that account works.
  banco = base::rodar(BancoMensagens::de("dono-3"));
  EXPECT_EQ(BancoMensagens::aberto(), banco);
}

TEST_F(BancoMensagensTeste, ArquivoAntigoGanhaATabelaDosAprendizados) {
  base::rodar(BancoMensagens::fechar());
  const auto caminho = banco->caminho();
  banco.reset();
  {
    sqlite::Conexao c(caminho, sqlite::Modo::leituraEEscrita);
    c.executar("DROP TABLE aprendizados_propostos");
  }
  banco = base::rodar(BancoMensagens::de("dono-1"));
  base::rodar(banco->guardarAprendizadoProposto({{"id", "a1"}, {"conta", kConta}, {"ts", 3}}));
  EXPECT_EQ(base::rodar(banco->aprendizadosPropostos({kConta})).size(), 1u);
}

// ---- sealing at rest ----

TEST_F(BancoMensagensTeste, NadaDoClienteFicaEmClaroNoArquivo) {
  const std::string segredo = "girassol-confidencial-8841";
  auto m = doCliente(kConta, "5511999", "wamid.1", 100, "meu pedido " + segredo);
  ASSERT_TRUE(gravar(m));
  base::rodar(banco->nomeDaAgenda(kConta, "5511999", "Cliente " + segredo));
  base::rodar(banco->guardarRascunho(kConta, "5511999", "rascunho " + segredo));
  base::rodar(banco->guardarAprendizadoProposto({{"id", "ap"}, {"conta", kConta}, {"ts", 1}, {"texto", segredo}}));
  base::rodar(BancoMensagens::fechar());

  for (const char* sufixo : {"", "-wal", "-shm"}) {
    const auto bytes = teste_banco::lerArquivo(banco->caminho() + sufixo);
    EXPECT_EQ(bytes.find(segredo), std::string::npos) << sufixo;
    EXPECT_EQ(bytes.find("meu pedido"), std::string::npos) << sufixo;
  }
  banco = base::rodar(BancoMensagens::de("dono-1"));
  EXPECT_EQ(mensagem(kConta, "wamid.1").texto, "meu pedido " + segredo);
  EXPECT_EQ(conversa(kConta, "5511999").nomeAgenda, "Cliente " + segredo);
}

TEST_F(BancoMensagensTeste, ColunasSeladasAbremEmOutraImplementacao) {
  if (!teste_banco::rodar({"python3", "-c", "import cryptography"}).ok()) GTEST_SKIP() << "python3-cryptography ausente";
  ASSERT_TRUE(gravar(doCliente(kConta, "c1", "m1", 50, "olá do cliente")));
  base::rodar(banco->guardarRascunho(kConta, "c1", "quase pronto"));
  base::rodar(BancoMensagens::fechar());
  const std::string script = R"(
import sys, sqlite3, base64, json
from cryptography.hazmat.primitives.ciphers.aead import AESGCM
k = AESGCM(bytes.fromhex(sys.argv[2]))
def abre(s):
    b = base64.urlsafe_b64decode(s + '=' * (-len(s) % 4))
    return json.loads(k.decrypt(b[:12], b[12:], None))
db = sqlite3.connect(sys.argv[1])
d = abre(db.execute("SELECT dados_c FROM mensagens WHERE id = 'm1'").fetchone()[0])
m = abre(db.execute("SELECT meta_c FROM conversas WHERE conversa_id = 'c1'").fetchone()[0])
print(json.dumps({"texto": d["texto"], "origem": d["origem"], "rascunho": m["rascunho"], "chaves": list(d.keys())}))
)";
  auto r = teste_banco::rodar({"python3", "-c", script, banco->caminho(), teste_banco::hex(chave())});
  ASSERT_TRUE(r.ok()) << r.err;
  auto j = json::parse(r.out);
  EXPECT_EQ(j["texto"], "olá do cliente");
  EXPECT_EQ(j["origem"], "webhook");
  EXPECT_EQ(j["rascunho"], "quase pronto");
  EXPECT_EQ(j["chaves"].size(), 18u);
  banco = base::rodar(BancoMensagens::de("dono-1"));
}

// ---- reading rows back ----

TEST_F(BancoMensagensTeste, LinhaSemMetadadosLeComPadroesEPreviaDaUltimaMensagem) {
  ASSERT_TRUE(gravar(doCliente(kConta, "c1", "m1", 10, "primeira")));
  ASSERT_TRUE(gravar(doCliente(kConta, "c1", "m2", 20, "segunda")));
  ASSERT_TRUE(gravar(nota(kConta, "c1", "n1", 30, "nota interna", "ana")));
  cru().executar("UPDATE conversas SET meta_c = ''");
  auto c = conversa(kConta, "c1");
  EXPECT_EQ(c.estado, "aberta");
  EXPECT_TRUE(c.etiquetas.empty());
  EXPECT_EQ(c.previa, "segunda");
  EXPECT_EQ(c.previaAutor, "visitante");
  EXPECT_FALSE(c.previaMinha);
  EXPECT_EQ(c.ultimoEm, 20);

  // A value sealed under another key reads as empty, without a failure.
  cru().executar("UPDATE mensagens SET dados_c = 'AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA' WHERE id = 'm1'");
  auto m = mensagem(kConta, "m1");
  EXPECT_EQ(m.texto, "");
  EXPECT_EQ(m.ts, 10);
}

TEST_F(BancoMensagensTeste, OrigemDoSiteVemDasNotasUmaVezPorConversa) {
  ASSERT_TRUE(gravar(doCliente(kSite, "v1", "s1", 10, "olá", "site")));
  ASSERT_TRUE(gravar(nota(kSite, "v1", "n1", 11, "Visitante do site · página: https://outra.exemplo/x", "ana")));
  ASSERT_TRUE(gravar(nota(kSite, "v1", "n2", 12, "Visitante do site · página: https://loja.exemplo.com/p?q=1")));
  // Metadata that lost its origin key (written elsewhere, or unreadable).
  cru().executar("UPDATE conversas SET meta_c = ''");
  EXPECT_EQ(conversa(kSite, "v1").origemSite, "loja.exemplo.com");
  // The host is cached: the notes are not read again.
  cru().executar("DELETE FROM mensagens WHERE interna = 1");
  EXPECT_EQ(conversa(kSite, "v1").origemSite, "loja.exemplo.com");
}

TEST_F(BancoMensagensTeste, PaginasDeMensagensEmOrdemDoTempo) {
  for (int i = 1; i <= 200; ++i) ASSERT_TRUE(gravar(doCliente(kConta, "c1", "m" + std::to_string(i), 1000 + i)));
  ASSERT_TRUE(gravar(doCliente(kConta, "c2", "outra", 5000)));
  auto pagina = base::rodar(banco->mensagens(kConta, "c1", 80));
  ASSERT_EQ(pagina.size(), 80u);
  EXPECT_EQ(pagina.front().id, "m121");
  EXPECT_EQ(pagina.back().id, "m200");
  auto antes = base::rodar(banco->mensagens(kConta, "c1", 80, 1000 + 121));
  ASSERT_EQ(antes.size(), 80u);
  EXPECT_EQ(antes.front().id, "m41");
  EXPECT_EQ(antes.back().id, "m120");
  for (std::size_t i = 1; i < pagina.size(); ++i) EXPECT_LT(pagina[i - 1].ts, pagina[i].ts);
}

TEST_F(BancoMensagensTeste, ConversasNaoLidasEContasGuardadas) {
  ASSERT_TRUE(gravar(doCliente(kConta, "a", "1", 10)));
  ASSERT_TRUE(gravar(doCliente(kConta, "a", "2", 11)));
  ASSERT_TRUE(gravar(doCliente(kConta, "b", "3", 30)));
  ASSERT_TRUE(gravar(doCliente(kSite, "v", "4", 20, "oi", "site")));
  base::rodar(banco->guardarRascunho("telegram:9", "sem-atividade", "x"));
  auto lista = base::rodar(banco->conversas({kConta, kSite}));
  ASSERT_EQ(lista.size(), 3u);
  EXPECT_EQ(lista[0].id, "b");
  EXPECT_EQ(lista[1].id, "v");
  EXPECT_EQ(lista[2].id, "a");
  EXPECT_EQ(base::rodar(banco->conversas({kSite})).size(), 1u);
  EXPECT_EQ(base::rodar(banco->naoLidas({kConta})), 3);
  EXPECT_EQ(base::rodar(banco->naoLidas({kConta, kSite})), 4);
  EXPECT_EQ(base::rodar(banco->contasGuardadas()), (zerezi::ContasMsg{kConta, kSite, "telegram:9"}));

  base::rodar(banco->apagarConta(kConta));
  EXPECT_EQ(base::rodar(banco->naoLidas({kConta})), 0);
  EXPECT_FALSE(base::rodar(banco->mensagem(kConta, "1")).has_value());
  EXPECT_TRUE(base::rodar(banco->mensagem(kSite, "4")).has_value());
}

TEST_F(BancoMensagensTeste, BuscaPorNomeEPorTexto) {
  EXPECT_TRUE(base::rodar(banco->buscar("   ", {kConta})).empty());
  for (int i = 0; i < 50; ++i) {
    const auto id = "c" + std::to_string(i);
    ASSERT_TRUE(gravar(doCliente(kConta, id, "m" + std::to_string(i), 100 + i, "tem Girassol aqui")));
    base::rodar(banco->nomeDaAgenda(kConta, id, "Loja Girassol " + std::to_string(i)));
  }
  auto porNome = base::rodar(banco->buscar("  GIRASSOL ", {kConta}));
  ASSERT_EQ(porNome.size(), 40u);
  for (const auto& [c, m] : porNome) EXPECT_FALSE(m.has_value());

  ASSERT_TRUE(gravar(doCliente(kConta, "5511", "x1", 900, "Quero um Orçamento")));
  ASSERT_TRUE(gravar(doCliente(kSite, "v", "x2", 901, "orçamento também")));
  auto porTexto = base::rodar(banco->buscar("orçamento", {kConta}));
  ASSERT_EQ(porTexto.size(), 1u);
  ASSERT_TRUE(porTexto[0].second.has_value());
  EXPECT_EQ(porTexto[0].second->id, "x1");
  EXPECT_EQ(porTexto[0].first.id, "5511");
  // The conversation id matches as stored.
  auto porId = base::rodar(banco->buscar("551", {kConta}));
  ASSERT_FALSE(porId.empty());
  EXPECT_EQ(porId[0].first.id, "5511");
  EXPECT_FALSE(porId[0].second.has_value());
}

TEST_F(BancoMensagensTeste, DesdeLimitaAntesDeFiltrar) {
  {
    auto c = cru();
    sqlite::Transacao t(c);
    auto q = c.preparar("INSERT INTO mensagens (conta_id, conversa_id, id, ts) VALUES ('telegram:x', 'c', ?, ?)");
    for (int i = 0; i < 600; ++i) {
      q.ligar(1, "o" + std::to_string(i)).ligar(2, std::int64_t(100 + i));
      q.executar();
      q.reiniciar();
    }
    t.confirmar();
  }
  ASSERT_TRUE(gravar(doCliente(kConta, "c", "meu", 5000)));
  EXPECT_TRUE(base::rodar(banco->desde(100, {kConta})).empty());
  auto depois = base::rodar(banco->desde(700, {kConta}));
  ASSERT_EQ(depois.size(), 1u);
  EXPECT_EQ(depois[0].id, "meu");
}

// ---- saving a conversation ----

TEST_F(BancoMensagensTeste, SalvarConversaPreservaRascunhoEPerfilMaisNovo) {
  // Profiles come only from the bridged site chats, for a numbered conversation.
  const std::string kPonte = "site:cw.2.3";
  auto perfil = [](const std::string& nome, std::int64_t asof) {
    const json visitante{{"nome", nome},   {"email", "a@b.c"},        {"telefone", ""},
                         {"id_cliente", ""}, {"cadastro_url", ""},      {"kind", "guest_informado"},
                         {"asof", asof},   {"source_ref", std::string(64, 'a')}};
    return json{{"t", "perfil"},
                {"conta", "site:cw.2.3"},
                {"conversa", "51"},
                {"id", "perfil.cw.2.3.51." + std::to_string(asof)},
                {"perfil_visitante", visitante}};
  };
  auto semConversa = perfil("Sem Conversa", 300);
  semConversa.erase("conversa");
  base::rodar(banco->atualizarPerfilVisitante(semConversa));
  EXPECT_TRUE(base::rodar(banco->contasGuardadas()).empty());
  base::rodar(banco->atualizarPerfilVisitante(perfil("Maria Nova", 200)));
  base::rodar(banco->guardarRascunho(kPonte, "51", "guardado"));
  auto c = conversa(kPonte, "51");
  EXPECT_EQ(c.nomePerfil, "Maria Nova");
  c.rascunho = "outro";
  c.perfilVisitante = zerezi::PerfilVisitanteSite::deEvento(perfil("Maria Velha", 100));
  c.nomePerfil = "Qualquer";
  base::rodar(banco->gravarConversa(c));
  auto lida = conversa(kPonte, "51");
  EXPECT_EQ(lida.rascunho, "guardado");
  ASSERT_TRUE(lida.perfilVisitante.has_value());
  EXPECT_EQ(lida.perfilVisitante->nome, "Maria Nova");
  EXPECT_EQ(lida.nomePerfil, "Maria Nova");

  // Stored metadata that opens to something other than an object: the save
  // fails and writes nothing.
  auto n = conversa(kPonte, "51");
  const std::string lixo = CriptoMensagens::selar(chave(), "[1,2,3]");
  {
    auto k = cru();
    k.preparar("UPDATE conversas SET meta_c = ? WHERE conversa_id = '51'").ligar(1, lixo).executar();
  }
  n.departamento = "vendas";
  EXPECT_ANY_THROW(base::rodar(banco->gravarConversa(n)));
  EXPECT_EQ(cru().primeiroTexto("SELECT meta_c FROM conversas WHERE conversa_id = '51'"), lixo);
}

} // namespace banco_mensagens_teste

namespace banco_mensagens_teste {

// An inbox of real size: 50,000 sealed messages in 500 conversations, the
// rows written beneath the store with its own key, the newest message of
// each conversation through the store.
TEST_F(BancoMensagensTeste, CaixaDeCinquentaMilMensagens) {
  constexpr int kTotal = 50000;
  constexpr int kConversas = 500;
  const auto k = chave();
  {
    auto c = cru();
    sqlite::Transacao t(c);
    auto q = c.preparar("INSERT INTO mensagens (conta_id, conversa_id, id, ts, minha, interna, status, dados_c) "
                        "VALUES (?, ?, ?, ?, 0, 0, '', ?)");
    for (int i = 0; i < kTotal - kConversas; ++i) {
      auto m = doCliente(kConta, "c" + std::to_string(i % kConversas), "m" + std::to_string(i), 10000 + i,
                         i == 100 ? "palavra antiga única" : "mensagem " + std::to_string(i));
      q.ligar(1, m.contaId).ligar(2, m.conversaId).ligar(3, m.id).ligar(4, m.ts);
      q.ligar(5, CriptoMensagens::selar(k, m.dadosJson().dump()));
      q.executar();
      q.reiniciar();
    }
    t.confirmar();
  }
  for (int j = 0; j < kConversas; ++j) {
    const int i = kTotal - kConversas + j;
    ASSERT_TRUE(gravar(doCliente(kConta, "c" + std::to_string(j), "m" + std::to_string(i), 10000 + i,
                                 j == 7 ? "palavra recente única" : "última " + std::to_string(j))));
  }
  EXPECT_EQ(cru().primeiroInteiro("SELECT count(*) FROM mensagens"), kTotal);
  EXPECT_EQ(base::rodar(banco->naoLidas({kConta})), kConversas);

  auto lista = base::rodar(banco->conversas({kConta}));
  ASSERT_EQ(lista.size(), static_cast<std::size_t>(kConversas));
  EXPECT_EQ(lista.front().id, "c499");
  EXPECT_EQ(lista.front().previa, "última 499");

  // The search opens only the newest 6000: the old word is out of its reach.
  auto recente = base::rodar(banco->buscar("palavra recente", {kConta}));
  ASSERT_EQ(recente.size(), 1u);
  EXPECT_EQ(recente[0].first.id, "c7");
  EXPECT_TRUE(base::rodar(banco->buscar("palavra antiga", {kConta})).empty());
  EXPECT_EQ(base::rodar(banco->buscar("mensagem", {kConta})).size(), 40u);

  auto pagina = base::rodar(banco->mensagens(kConta, "c3", 80));
  ASSERT_EQ(pagina.size(), 80u);
  EXPECT_EQ(pagina.back().id, "m" + std::to_string(kTotal - kConversas + 3));
  EXPECT_EQ(pagina[78].id, "m" + std::to_string(kTotal - 2 * kConversas + 3));
  EXPECT_EQ(base::rodar(banco->desde(0, {kConta})).size(), 600u);
}

} // namespace banco_mensagens_teste

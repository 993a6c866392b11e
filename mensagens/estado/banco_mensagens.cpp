#include "mensagens/estado/banco_mensagens.hpp"

#include <utility>

#include <glib.h>

#include "data/banco/espera_compartilhada.hpp"
#include "data/banco/trava_do_escritor.hpp"
#include "mensagens/estado/banco_mensagens_nucleo.hpp"
#include "mensagens/estado/cripto_mensagens.hpp"
#include "mensagens/estado/leitura_registros.hpp"
#include "plataforma/pastas_padrao.hpp"

namespace zerezi {

namespace banco_mensagens_detalhe {

constexpr const char* kEsquema = R"(
CREATE TABLE conversas (
  conta_id TEXT NOT NULL,
  conversa_id TEXT NOT NULL,
  ultimo_em INTEGER NOT NULL DEFAULT 0,
  nao_lidas INTEGER NOT NULL DEFAULT 0,
  ultima_entrada_em INTEGER NOT NULL DEFAULT 0,
  ultima_entrada_id TEXT NOT NULL DEFAULT '',
  meta_c TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (conta_id, conversa_id)
);
CREATE TABLE mensagens (
  conta_id TEXT NOT NULL,
  conversa_id TEXT NOT NULL,
  id TEXT NOT NULL,
  ts INTEGER NOT NULL,
  minha INTEGER NOT NULL DEFAULT 0,
  interna INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT '',
  dados_c TEXT NOT NULL DEFAULT '',
  PRIMARY KEY (conta_id, id)
);
CREATE INDEX mensagens_conversa ON mensagens(conta_id, conversa_id, ts);
PRAGMA user_version = 1;
)";

constexpr const char* kAprendizados = R"(
CREATE TABLE IF NOT EXISTS aprendizados_propostos (
  id TEXT PRIMARY KEY,
  conta_id TEXT NOT NULL,
  ts INTEGER NOT NULL,
  dados_c TEXT NOT NULL
);
)";

sqlite::Conexao abrirArquivo(const std::string& caminho) {
  sqlite::Conexao c(caminho, sqlite::Modo::criar);
  c.executar("PRAGMA busy_timeout = 5000");
  c.executar("PRAGMA journal_mode = WAL");
  c.executar("PRAGMA synchronous = NORMAL");
  if (c.primeiroInteiro("PRAGMA user_version") == 0) {
    sqlite::Transacao t(c);
    // A file left by an interrupted first opening may already hold a table.
    if (c.primeiroInteiro("SELECT count(*) FROM sqlite_master WHERE name = 'conversas'") == 0) c.executar(kEsquema);
    else c.executar("PRAGMA user_version = 1");
    t.confirmar();
  }
  c.executar(kAprendizados);
  return c;
}

// The open store and the opening in progress, both of the main loop.
struct Abertura {
  std::string conta;
  banco::Sinal pronto;
  std::shared_ptr<BancoMensagens> banco;
  std::exception_ptr erro;
  // Closed meanwhile (the account changed): what it opens is closed again.
  bool descartada = false;
};
std::shared_ptr<BancoMensagens>& abertoAgora() {
  static std::shared_ptr<BancoMensagens> b;
  return b;
}
std::shared_ptr<Abertura>& aberturaAgora() {
  static std::shared_ptr<Abertura> a;
  return a;
}

base::Tarefa<void> fecharOAberto() {
  auto b = std::exchange(abertoAgora(), nullptr);
  if (!b) co_return;
  auto t = b->fecharConexao();
  co_await std::move(t);
}

base::Tarefa<std::shared_ptr<BancoMensagens>> abrirBanco(std::string conta) {
  auto f = fecharOAberto();
  co_await std::move(f);
  const std::string pasta = BancoMensagens::pasta();
  if (pasta.empty()) throw std::runtime_error("sem pasta de dados do aplicativo");
  auto criar = base::emTrabalhador([pasta] {
    if (g_mkdir_with_parents(pasta.c_str(), 0700) != 0) throw std::runtime_error("não foi possível criar a pasta das mensagens");
  });
  co_await std::move(criar);
  const std::string nome = BancoMensagens::nomeDoBanco(conta);
  auto segredo = segredo32DoAparelho(BancoMensagens::nomeDoSegredo(nome), pasta + "/" + nome + ".chave");
  std::string bytesDaChave = co_await std::move(segredo);
  primitivas::Apagando chave(std::move(bytesDaChave));
  const std::string caminho = pasta + "/" + nome + ".db";
  auto abrir = base::emTrabalhador([caminho] { return abrirArquivo(caminho); });
  sqlite::Conexao conexao = co_await std::move(abrir);
  auto nucleo = std::make_shared<BancoMensagens::Nucleo>();
  nucleo->conexao = std::make_shared<banco::ConexaoDoBanco>(std::move(conexao), false, banco::TravaDoEscritor{});
  nucleo->chave.bytes = std::move(chave.bytes);
  nucleo->caminho = caminho;
  co_return std::make_shared<BancoMensagens>(std::move(nucleo), std::move(conta));
}

base::Tarefa<void> TransacaoEmPassos::comecar() {
  auto t = c_->naVez([](sqlite::Conexao& c) { c.executar("BEGIN IMMEDIATE"); });
  co_await std::move(t);
  aberta_ = true;
}

base::Tarefa<void> TransacaoEmPassos::confirmar() {
  auto t = c_->naVez([](sqlite::Conexao& c) { c.executar("COMMIT"); });
  co_await std::move(t);
  aberta_ = false;
}

base::Tarefa<void> TransacaoEmPassos::desfazer() {
  if (!aberta_) co_return;
  aberta_ = false;
  try {
    auto t = c_->naVez([](sqlite::Conexao& c) {
      if (c.emTransacao()) c.executar("ROLLBACK");
    });
    co_await std::move(t);
  } catch (...) {
  }
}

bool hexMinusculo(std::string_view s) {
  for (char c : s)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

} // namespace banco_mensagens_detalhe

std::string BancoMensagens::Nucleo::selar(std::string_view texto) const { return CriptoMensagens::selar(chave.bytes, texto); }

std::string BancoMensagens::Nucleo::abrir(std::string_view selado) const { return CriptoMensagens::abrir(chave.bytes, selado); }

nlohmann::json BancoMensagens::Nucleo::abrirObjeto(std::string_view selado) const {
  std::string texto = abrir(selado);
  if (texto.empty()) return nlohmann::json::object();
  auto j = nlohmann::json::parse(texto, nullptr, false);
  primitivas::apagar(texto);
  if (!j.is_object()) return nlohmann::json::object();
  return j;
}

const ConflitoRascunhoConversa& ConflitoRascunhoConversa::instancia() {
  static const ConflitoRascunhoConversa e;
  return e;
}

BancoMensagens::BancoMensagens(std::shared_ptr<Nucleo> nucleo, std::string dono)
    : nucleo_(std::move(nucleo)), dono_(std::move(dono)) {}

BancoMensagens::~BancoMensagens() = default;

const std::string& BancoMensagens::caminho() const { return nucleo_->caminho; }

std::string BancoMensagens::pasta() {
  std::string base = plataforma::pastaDeSuporteDoAplicativo();
  if (base.empty()) return {};
  return base + "/mensagens";
}

std::string BancoMensagens::nomeDoBanco(std::string_view contaId) {
  std::string entrada = "zerezi-mensagens|";
  entrada += contaId;
  return primitivas::hex(primitivas::sha256(entrada)).substr(0, 24);
}

bool BancoMensagens::ehEnvioChatwoot(std::string_view contaId, std::string_view mensagemId) {
  using banco_mensagens_detalhe::hexMinusculo;
  if (contaId != "site:cw.2.3" && contaId != "site:cw.2.6" && contaId != "site:cw.2.7") return false;
  constexpr std::string_view kPrefixo = "cw-op:";
  if (!mensagemId.starts_with(kPrefixo)) return false;
  std::string_view u = mensagemId.substr(kPrefixo.size());
  if (u.size() != 36 || u[8] != '-' || u[13] != '-' || u[18] != '-' || u[23] != '-') return false;
  if (u[14] != '4') return false;
  if (u[19] != '8' && u[19] != '9' && u[19] != 'a' && u[19] != 'b') return false;
  return hexMinusculo(u.substr(0, 8)) && hexMinusculo(u.substr(9, 4)) && hexMinusculo(u.substr(14, 4)) &&
         hexMinusculo(u.substr(19, 4)) && hexMinusculo(u.substr(24, 12));
}

std::shared_ptr<BancoMensagens> BancoMensagens::aberto() { return banco_mensagens_detalhe::abertoAgora(); }

base::Tarefa<std::shared_ptr<BancoMensagens>> BancoMensagens::de(std::string contaId) {
  using namespace banco_mensagens_detalhe;
  for (;;) {
    if (auto b = abertoAgora(); b && b->dono() == contaId) co_return b;
    if (auto a = aberturaAgora()) {
      co_await a->pronto.esperar();
      if (a->banco && a->banco->dono() == contaId) co_return a->banco;
      if (a->erro && a->conta == contaId) std::rethrow_exception(a->erro);
      continue;
    }
    auto a = std::make_shared<Abertura>();
    a->conta = contaId;
    aberturaAgora() = a;
    try {
      auto t = abrirBanco(contaId);
      a->banco = co_await std::move(t);
    } catch (...) {
      a->erro = std::current_exception();
    }
    if (a->banco && a->descartada) {
      try {
        auto f = a->banco->fecharConexao();
        co_await std::move(f);
      } catch (...) {
      }
      a->banco.reset();
      a->erro = std::make_exception_ptr(std::runtime_error("o banco foi fechado"));
    }
    if (a->banco) abertoAgora() = a->banco;
    if (aberturaAgora() == a) aberturaAgora().reset();
    a->pronto.disparar();
    if (a->erro) std::rethrow_exception(a->erro);
    co_return a->banco;
  }
}

base::Tarefa<void> BancoMensagens::fechar() {
  if (auto a = banco_mensagens_detalhe::aberturaAgora()) a->descartada = true;
  auto t = banco_mensagens_detalhe::fecharOAberto();
  co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::fecharConexao() {
  auto t = nucleo_->conexao->fechar();
  co_await std::move(t);
}

// ---- reads that need no records ----

base::Tarefa<std::int64_t> BancoMensagens::naoLidas(ContasMsg contas) {
  auto t = nucleo_->conexao->executar([contas = std::move(contas)](sqlite::Conexao& c) {
    auto q = c.preparar("SELECT conta_id, SUM(nao_lidas) n FROM conversas GROUP BY conta_id");
    std::int64_t total = 0;
    while (q.passo())
      if (contas.count(q.texto(0))) total += q.nulo(1) ? 0 : q.inteiro(1);
    return total;
  });
  co_return co_await std::move(t);
}

base::Tarefa<ContasMsg> BancoMensagens::contasGuardadas() {
  auto t = nucleo_->conexao->executar([](sqlite::Conexao& c) {
    auto q = c.preparar("SELECT DISTINCT conta_id FROM conversas");
    ContasMsg r;
    while (q.passo()) r.insert(q.texto(0));
    return r;
  });
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<nlohmann::json>> BancoMensagens::aprendizadosPropostos(ContasMsg contas) {
  auto t = nucleo_->conexao->executar([n = nucleo_, contas = std::move(contas)](sqlite::Conexao& c) {
    auto q = c.preparar("SELECT conta_id, dados_c FROM aprendizados_propostos ORDER BY ts DESC");
    std::vector<nlohmann::json> r;
    while (q.passo()) {
      if (!contas.count(q.texto(0))) continue;
      std::string texto = n->abrir(q.texto(1));
      auto j = nlohmann::json::parse(texto, nullptr, false);
      if (j.is_object()) r.push_back(std::move(j));
    }
    return r;
  });
  co_return co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::apagarConta(std::string contaId) {
  auto t = nucleo_->conexao->executar([contaId = std::move(contaId)](sqlite::Conexao& c) {
    c.preparar("DELETE FROM mensagens WHERE conta_id = ?").ligar(1, contaId).executar();
    c.preparar("DELETE FROM conversas WHERE conta_id = ?").ligar(1, contaId).executar();
    c.preparar("DELETE FROM aprendizados_propostos WHERE conta_id = ?").ligar(1, contaId).executar();
  });
  co_await std::move(t);
}

// ---- writes that need no records ----

base::Tarefa<void> BancoMensagens::zerarNaoLidas(std::string contaId, std::string conversaId) {
  auto t = nucleo_->conexao->executar([contaId = std::move(contaId), conversaId = std::move(conversaId)](sqlite::Conexao& c) {
    c.preparar("UPDATE conversas SET nao_lidas = 0 WHERE conta_id = ? AND conversa_id = ?")
        .ligar(1, contaId)
        .ligar(2, conversaId)
        .executar();
  });
  co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::marcarNaoLida(std::string contaId, std::string conversaId) {
  auto t = nucleo_->conexao->executar([contaId = std::move(contaId), conversaId = std::move(conversaId)](sqlite::Conexao& c) {
    c.preparar("UPDATE conversas SET nao_lidas = MAX(nao_lidas, 1) WHERE conta_id = ? AND conversa_id = ?")
        .ligar(1, contaId)
        .ligar(2, conversaId)
        .executar();
  });
  co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::guardarAprendizadoProposto(nlohmann::json aprendizado) {
  namespace lr = leitura_registros;
  std::string id = lr::texto(aprendizado, "id");
  if (id.empty()) co_return;
  std::string conta = lr::texto(aprendizado, "conta");
  std::int64_t ts = lr::numero(aprendizado, "ts");
  std::string selado = nucleo_->selar(aprendizado.dump());
  auto t = nucleo_->conexao->executar([id = std::move(id), conta = std::move(conta), ts,
                                       selado = std::move(selado)](sqlite::Conexao& c) {
    c.preparar("INSERT OR IGNORE INTO aprendizados_propostos (id, conta_id, ts, dados_c) VALUES (?, ?, ?, ?)")
        .ligar(1, id)
        .ligar(2, conta)
        .ligar(3, ts)
        .ligar(4, selado)
        .executar();
  });
  co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::apagarAprendizadoProposto(std::string id) {
  auto t = nucleo_->conexao->executar([id = std::move(id)](sqlite::Conexao& c) {
    c.preparar("DELETE FROM aprendizados_propostos WHERE id = ?").ligar(1, id).executar();
  });
  co_await std::move(t);
}

} // namespace zerezi

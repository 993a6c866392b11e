// Rows to records and the store's reads. Rows are opened and parsed on the
// worker; what needs the interface language (previews) is done on the main
// loop.
#include <algorithm>
#include <map>
#include <utility>

#include <glib.h>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/banco_mensagens_nucleo.hpp"
#include "mensagens/estado/origens_e_midia.hpp"

namespace zerezi {

namespace banco_mensagens_detalhe {

MensagemMsg mensagemDaLinha(const sqlite::Comando& q, const BancoMensagens::Nucleo& n, int base) {
  return MensagemMsg::deDados(q.texto(base), q.texto(base + 1), q.texto(base + 2), q.inteiro(base + 3),
                              q.inteiro(base + 4) == 1, q.inteiro(base + 5) == 1, q.texto(base + 6),
                              n.abrirObjeto(q.texto(base + 7)));
}

std::optional<MensagemMsg> lerMensagem(sqlite::Conexao& c, const BancoMensagens::Nucleo& n, const std::string& conta,
                                       const std::string& id) {
  auto q = c.guardado("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens WHERE conta_id = ? AND id = ?");
  q->ligar(1, conta).ligar(2, id);
  if (!q->passo()) return std::nullopt;
  return mensagemDaLinha(*q, n, 0);
}

// The rest of a row's reading that needs the database: the site host of the
// first notes, and the newest message for the preview.
ConversaLida completarNoTrabalhador(sqlite::Conexao& c, const BancoMensagens::Nucleo& n, ConversaMsg conversa,
                                   std::string metaSelada, bool semOrigemNoMeta, bool origemJaProcurada) {
  ConversaLida r;
  r.metaSelada = std::move(metaSelada);
  r.semOrigemNoMeta = semOrigemNoMeta;
  const bool site = conversa.canal() == "site";
  if (site && r.semOrigemNoMeta && !origemJaProcurada) {
    r.procurouNotas = true;
    auto q = c.guardado("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens WHERE conta_id = ? AND conversa_id = ? "
                        "AND interna = 1 ORDER BY ts ASC, rowid ASC LIMIT 4");
    q->ligar(1, conversa.contaId).ligar(2, conversa.id);
    while (q->passo()) {
      auto nota = mensagemDaLinha(*q, n, 0);
      if (nota.porId != "site") continue;
      std::string host = hostDaNotaDoSite(nota.texto);
      if (!host.empty()) {
        r.hostDasNotas = std::move(host);
        break;
      }
    }
  }
  if (conversa.ultimoEm > 0 && (conversa.previaAutor.empty() || site)) {
    auto q = c.guardado("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens WHERE conta_id = ? AND conversa_id = ? "
                        "AND interna = 0 ORDER BY ts DESC, rowid DESC LIMIT 1");
    q->ligar(1, conversa.contaId).ligar(2, conversa.id);
    if (q->passo()) r.ultima = mensagemDaLinha(*q, n, 0);
  }
  r.conversa = std::move(conversa);
  return r;
}

// A row's columns and opened metadata, before the follow-up reads.
struct ConversaBruta {
  ConversaMsg conversa;
  std::string metaSelada;
  bool semOrigemNoMeta = false;
};

ConversaBruta brutaDaLinha(const sqlite::Comando& q, const BancoMensagens::Nucleo& n) {
  ConversaBruta b;
  b.metaSelada = q.texto(6);
  nlohmann::json meta = n.abrirObjeto(b.metaSelada);
  b.semOrigemNoMeta = !meta.contains("origem_site");
  b.conversa =
      ConversaMsg::deLinha(q.texto(0), q.texto(1), q.inteiro(2), q.inteiro(3), q.inteiro(4), q.texto(5), meta);
  return b;
}

std::optional<ConversaLida> lerConversa(sqlite::Conexao& c, const BancoMensagens::Nucleo& n, const std::string& conta,
                                        const std::string& id, bool origemJaProcurada) {
  ConversaBruta b;
  {
    // The statement's loan ends before the follow-up reads borrow theirs.
    auto q = c.guardado("SELECT " BANCO_CONVERSAS_COLUNAS " FROM conversas WHERE conta_id = ? AND conversa_id = ?");
    q->ligar(1, conta).ligar(2, id);
    if (!q->passo()) return std::nullopt;
    b = brutaDaLinha(*q, n);
  }
  return completarNoTrabalhador(c, n, std::move(b.conversa), std::move(b.metaSelada), b.semOrigemNoMeta,
                                origemJaProcurada);
}

bool origemProcurada(const BancoMensagens::Nucleo& n, const std::string& conta, const std::string& id) {
  return n.origens.count(conta + "|" + id) > 0;
}

std::set<std::string> procuradasDe(const BancoMensagens::Nucleo& n) {
  std::set<std::string> r;
  for (const auto& [k, v] : n.origens) r.insert(k);
  return r;
}

ConversaMsg concluirConversa(BancoMensagens::Nucleo& n, ConversaLida&& lida) {
  ConversaMsg c = std::move(lida.conversa);
  const std::string chave = c.chave();
  if (lida.procurouNotas) n.origens.emplace(chave, lida.hostDasNotas);
  if (c.origemSite.empty() && lida.semOrigemNoMeta) {
    auto it = n.origens.find(chave);
    if (it != n.origens.end()) c.origemSite = it->second;
  }
  if (lida.ultima) {
    const auto& m = *lida.ultima;
    c.previa = m.previa();
    c.previaAutor = m.autorEfetivo();
    c.previaMinha = c.previaAutor != "visitante";
    c.previaPorId = m.porId;
    c.previaPorNome = m.porNome;
  }
  return c;
}

std::string minusculas(std::string_view s) {
  gchar* d = g_utf8_strdown(s.data(), static_cast<gssize>(s.size()));
  std::string r = d ? d : "";
  g_free(d);
  return r;
}

std::string aparadoEmMinusculas(std::string_view s) {
  auto branco = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && branco(s.front())) s.remove_prefix(1);
  while (!s.empty() && branco(s.back())) s.remove_suffix(1);
  return minusculas(s);
}

} // namespace banco_mensagens_detalhe


base::Tarefa<std::optional<ConversaMsg>> BancoMensagens::conversa(std::string contaId, std::string conversaId) {
  using namespace banco_mensagens_detalhe;
  const bool procurada = origemProcurada(*nucleo_, contaId, conversaId);
  auto t = nucleo_->conexao->executar([n = nucleo_, contaId = std::move(contaId), conversaId = std::move(conversaId),
                                       procurada](sqlite::Conexao& c) {
    return lerConversa(c, *n, contaId, conversaId, procurada);
  });
  auto lida = co_await std::move(t);
  if (!lida) co_return std::nullopt;
  co_return concluirConversa(*nucleo_, std::move(*lida));
}

base::Tarefa<std::optional<MensagemMsg>> BancoMensagens::mensagem(std::string contaId, std::string mensagemId) {
  using namespace banco_mensagens_detalhe;
  auto t = nucleo_->conexao->executar(
      [n = nucleo_, contaId = std::move(contaId), mensagemId = std::move(mensagemId)](sqlite::Conexao& c) {
        return lerMensagem(c, *n, contaId, mensagemId);
      });
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<ConversaMsg>> BancoMensagens::conversas(ContasMsg contas) {
  using namespace banco_mensagens_detalhe;
  auto t = nucleo_->conexao->executar(
      [n = nucleo_, contas = std::move(contas), procuradas = procuradasDe(*nucleo_)](sqlite::Conexao& c) {
        // Rows first, then the follow-up reads: one statement at a time.
        std::vector<ConversaBruta> brutas;
        {
          auto q = c.preparar("SELECT " BANCO_CONVERSAS_COLUNAS
                              " FROM conversas WHERE ultimo_em > 0 ORDER BY ultimo_em DESC");
          while (q.passo())
            if (contas.count(q.texto(0))) brutas.push_back(brutaDaLinha(q, *n));
        }
        std::vector<ConversaLida> r;
        r.reserve(brutas.size());
        for (auto& b : brutas) {
          const bool procurada = procuradas.count(b.conversa.chave()) > 0;
          r.push_back(completarNoTrabalhador(c, *n, std::move(b.conversa), std::move(b.metaSelada),
                                             b.semOrigemNoMeta, procurada));
        }
        return r;
      });
  auto lidas = co_await std::move(t);
  std::vector<ConversaMsg> r;
  r.reserve(lidas.size());
  for (auto& l : lidas) r.push_back(concluirConversa(*nucleo_, std::move(l)));
  co_return r;
}

base::Tarefa<std::vector<MensagemMsg>> BancoMensagens::mensagens(std::string contaId, std::string conversaId,
                                                                 int limite, std::int64_t antes) {
  using namespace banco_mensagens_detalhe;
  auto t = nucleo_->conexao->executar([n = nucleo_, contaId = std::move(contaId), conversaId = std::move(conversaId),
                                       limite, antes](sqlite::Conexao& c) {
    std::vector<MensagemMsg> r;
    auto q = antes >= 1 ? c.guardado("SELECT " BANCO_MENSAGENS_COLUNAS
                                     " FROM mensagens WHERE conta_id = ? AND conversa_id = ? AND ts < ? "
                                     "ORDER BY ts DESC, rowid DESC LIMIT ?")
                        : c.guardado("SELECT " BANCO_MENSAGENS_COLUNAS
                                     " FROM mensagens WHERE conta_id = ? AND conversa_id = ? "
                                     "ORDER BY ts DESC, rowid DESC LIMIT ?");
    q->ligar(1, contaId);
    q->ligar(2, conversaId);
    if (antes >= 1) q->ligar(3, antes);
    q->ligar(antes >= 1 ? 4 : 3, static_cast<std::int64_t>(std::max(limite, 0)));
    while (q->passo()) r.push_back(mensagemDaLinha(*q, *n, 0));
    std::reverse(r.begin(), r.end());
    return r;
  });
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<MensagemMsg>> BancoMensagens::desde(std::int64_t desde, ContasMsg contas) {
  using namespace banco_mensagens_detalhe;
  auto t = nucleo_->conexao->executar([n = nucleo_, desde, contas = std::move(contas)](sqlite::Conexao& c) {
    std::vector<MensagemMsg> r;
    auto q = c.guardado("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens WHERE ts >= ? ORDER BY ts ASC LIMIT 600");
    q->ligar(1, desde);
    while (q->passo())
      if (contas.count(q->texto(0))) r.push_back(mensagemDaLinha(*q, *n, 0));
    return r;
  });
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<MensagemMsg>> BancoMensagens::entre(std::int64_t inicio, std::int64_t fim, ContasMsg contas,
                                                              int limite) {
  using namespace banco_mensagens_detalhe;
  if (contas.empty() || limite <= 0 || fim <= inicio) co_return std::vector<MensagemMsg>{};
  auto t = nucleo_->conexao->executar([n = nucleo_, inicio, fim, contas = std::move(contas),
                                       limite](sqlite::Conexao& c) {
    std::string marcas;
    for (std::size_t i = 0; i < contas.size(); ++i) marcas += i ? ",?" : "?";
    // The accounts go in as bound values, so a limit counts only their rows.
    auto q = c.preparar("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens WHERE ts >= ? AND ts < ? AND conta_id IN (" +
                        marcas + ") ORDER BY ts ASC, rowid ASC LIMIT ?");
    int i = 1;
    q.ligar(i++, inicio);
    q.ligar(i++, fim);
    for (const auto& conta : contas) q.ligar(i++, conta);
    q.ligar(i, static_cast<std::int64_t>(limite));
    std::vector<MensagemMsg> r;
    while (q.passo()) r.push_back(mensagemDaLinha(q, *n, 0));
    return r;
  });
  co_return co_await std::move(t);
}

base::Tarefa<std::vector<AchadoMsg>> BancoMensagens::buscar(std::string texto, ContasMsg contas, int limite) {
  using namespace banco_mensagens_detalhe;
  std::vector<AchadoMsg> r;
  const std::string consulta = aparadoEmMinusculas(texto);
  if (consulta.empty() || limite <= 0) co_return r;
  auto tc = conversas(contas);
  auto lista = co_await std::move(tc);
  std::map<std::string, std::size_t> indice;
  for (std::size_t i = 0; i < lista.size(); ++i) {
    const auto& c = lista[i];
    indice.emplace(c.chave(), i);
    if (static_cast<int>(r.size()) < limite &&
        (minusculas(c.nome()).find(consulta) != std::string::npos || c.id.find(consulta) != std::string::npos))
      r.emplace_back(c, std::nullopt);
  }
  const int restantes = limite - static_cast<int>(r.size());
  if (restantes <= 0) co_return r;
  std::set<std::string> chaves;
  for (const auto& [k, i] : indice) chaves.insert(k);
  // Sealed texts cannot be searched by SQL: the newest 6000 are opened and
  // matched on the worker.
  auto tm = nucleo_->conexao->executar(
      [n = nucleo_, chaves = std::move(chaves), consulta, restantes](sqlite::Conexao& c) {
        std::vector<MensagemMsg> achadas;
        auto q = c.preparar("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens ORDER BY ts DESC LIMIT 6000");
        while (q.passo() && static_cast<int>(achadas.size()) < restantes) {
          std::string chave = q.texto(0) + "|" + q.texto(1);
          if (!chaves.count(chave)) continue;
          auto m = mensagemDaLinha(q, *n, 0);
          if (minusculas(m.texto).find(consulta) != std::string::npos) achadas.push_back(std::move(m));
        }
        return achadas;
      });
  auto achadas = co_await std::move(tm);
  for (auto& m : achadas) {
    auto it = indice.find(m.contaId + "|" + m.conversaId);
    if (it == indice.end()) continue;
    r.emplace_back(lista[it->second], std::move(m));
  }
  co_return r;
}

base::Tarefa<ConversaMsg> BancoMensagens::conversaOuNova(std::string contaId, std::string conversaId) {
  using namespace banco_mensagens_detalhe;
  auto t = conversa(contaId, conversaId);
  auto c = co_await std::move(t);
  if (c) co_return std::move(*c);
  ConversaMsg nova;
  nova.contaId = std::move(contaId);
  nova.id = std::move(conversaId);
  co_return nova;
}

} // namespace zerezi

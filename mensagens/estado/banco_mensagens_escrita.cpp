// The store's writes: a message with its conversation's counters and
// preview, statuses, reactions, the draft's compare-and-set, pins,
// suggestions, the service's conversation fields and the bridged sends'
// monotonic status.
#include <chrono>
#include <utility>

#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/banco_mensagens_nucleo.hpp"
#include "mensagens/estado/leitura_registros.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/origens_e_midia.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace banco_mensagens_detalhe {

void conferirSe(const ConferirSessao& conferir) {
  if (conferir) conferir();
}

// A stored metadata value as the save reads it: "" is an empty object;
// anything else must open to a JSON object, or the save fails with the parse
// error and writes nothing.
nlohmann::ordered_json metaGuardada(const BancoMensagens::Nucleo& n, const std::string& selado) {
  std::string texto = n.abrir(selado);
  if (texto.empty()) return nlohmann::ordered_json::object();
  auto j = nlohmann::ordered_json::parse(texto);
  primitivas::apagar(texto);
  if (!j.is_object()) throw std::runtime_error("metadados da conversa não são um objeto");
  return j;
}

// The sealed metadata of a save: the stored draft prevails and the visitor
// profile is merged with the stored one (whose name, when it has one, then
// names the visitor: a profile without a name leaves the known name alone).
std::string metaParaGravar(const BancoMensagens::Nucleo& n, nlohmann::ordered_json meta,
                           const std::optional<PerfilVisitanteSite>& novo, const std::optional<std::string>& guardada) {
  std::optional<PerfilVisitanteSite> doGuardado;
  if (guardada) {
    auto antiga = metaGuardada(n, *guardada);
    meta["rascunho"] = leitura_registros::texto(antiga, "rascunho");
    if (auto it = antiga.find("perfil_visitante"); it != antiga.end())
      doGuardado = PerfilVisitanteSite::doCache(nlohmann::json(*it));
  }
  auto perfil = PerfilVisitanteSite::mesclar(doGuardado, novo);
  if (perfil) {
    meta["perfil_visitante"] = perfil->toJson();
    if (!perfil->nome.empty()) meta["nome_perfil"] = perfil->nome;
  } else {
    meta.erase("perfil_visitante");
  }
  return n.selar(meta.dump());
}

struct LinhaDaConversa {
  std::string conta;
  std::string id;
  std::int64_t ultimoEm = 0;
  std::int64_t naoLidas = 0;
  std::int64_t ultimaEntradaEm = 0;
  std::string ultimaEntradaId;
};

LinhaDaConversa linhaDe(const ConversaMsg& c) {
  return {c.contaId, c.id, c.ultimoEm, c.naoLidas, c.ultimaEntradaEm, c.ultimaEntradaId};
}

std::optional<std::string> metaSeladaDaLinha(sqlite::Conexao& c, const std::string& conta, const std::string& id) {
  auto q = c.guardado("SELECT meta_c FROM conversas WHERE conta_id = ? AND conversa_id = ?");
  q->ligar(1, conta).ligar(2, id);
  if (!q->passo()) return std::nullopt;
  return q->texto(0);
}

void inserirConversa(sqlite::Conexao& c, const LinhaDaConversa& l, const std::string& metaSelada) {
  auto q = c.guardado("INSERT OR REPLACE INTO conversas (conta_id, conversa_id, ultimo_em, nao_lidas, "
                      "ultima_entrada_em, ultima_entrada_id, meta_c) VALUES (?, ?, ?, ?, ?, ?, ?)");
  q->ligar(1, l.conta).ligar(2, l.id).ligar(3, l.ultimoEm).ligar(4, l.naoLidas).ligar(5, l.ultimaEntradaEm);
  q->ligar(6, l.ultimaEntradaId).ligar(7, metaSelada);
  q->executar();
}

struct LinhaDaMensagem {
  std::string conta;
  std::string conversa;
  std::string id;
  std::int64_t ts = 0;
  bool minha = false;
  bool interna = false;
  std::string status;
  std::string dados;
};

void inserirMensagem(sqlite::Conexao& c, const LinhaDaMensagem& l) {
  auto q = c.guardado("INSERT OR IGNORE INTO mensagens (conta_id, conversa_id, id, ts, minha, interna, status, dados_c) "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  q->ligar(1, l.conta).ligar(2, l.conversa).ligar(3, l.id).ligar(4, l.ts);
  q->ligar(5, std::int64_t(l.minha ? 1 : 0)).ligar(6, std::int64_t(l.interna ? 1 : 0)).ligar(7, l.status);
  q->ligar(8, l.dados);
  q->executar();
}

void atualizarLinhaDaMensagem(sqlite::Conexao& c, const std::string& conta, const std::string& id,
                              const std::string& status, const std::string& dados) {
  auto q = c.guardado("UPDATE mensagens SET status = ?, dados_c = ? WHERE conta_id = ? AND id = ?");
  q->ligar(1, status).ligar(2, dados).ligar(3, conta).ligar(4, id);
  q->executar();
}

int postoDoStatus(std::string_view s) {
  if (s == "sent") return 1;
  if (s == "delivered") return 2;
  if (s == "read") return 3;
  return 0;
}

[[noreturn]] void naoFoiPossivelSalvar() { throw ErroDeEstadoMensagens(t("Não foi possível salvar")); }

} // namespace banco_mensagens_detalhe


base::Tarefa<void> BancoMensagens::gravarConversa(ConversaMsg conversa, ConferirSessao conferirSessao) {
  using namespace banco_mensagens_detalhe;
  const LinhaDaConversa linha = linhaDe(conversa);
  nlohmann::ordered_json meta = conversa.metaJson();
  std::optional<PerfilVisitanteSite> perfil = conversa.perfilVisitante;
  conferirSe(conferirSessao);
  auto c = nucleo_->conexao;
  auto vez = co_await c->vez();
  TransacaoEmPassos tx(c);
  std::exception_ptr falha;
  try {
    if (!conferirSessao) {
      // Nothing to check between the steps: one trip to the worker.
      auto t = c->naVez([n = nucleo_, linha, meta = std::move(meta), perfil](sqlite::Conexao& k) mutable {
        sqlite::Transacao tr(k);
        auto guardada = metaSeladaDaLinha(k, linha.conta, linha.id);
        inserirConversa(k, linha, metaParaGravar(*n, std::move(meta), perfil, guardada));
        tr.confirmar();
      });
      co_await std::move(t);
      co_return;
    }
    auto ler = c->naVez([n = nucleo_, linha, meta = std::move(meta), perfil](sqlite::Conexao& k) mutable {
      k.executar("BEGIN IMMEDIATE");
      try {
        auto guardada = metaSeladaDaLinha(k, linha.conta, linha.id);
        return metaParaGravar(*n, std::move(meta), perfil, guardada);
      } catch (...) {
        k.executar("ROLLBACK");
        throw;
      }
    });
    std::string selada = co_await std::move(ler);
    tx.jaComecada();
    conferirSe(conferirSessao);
    auto gravar = c->naVez([linha, selada = std::move(selada)](sqlite::Conexao& k) {
      inserirConversa(k, linha, selada);
      k.executar("COMMIT");
    });
    co_await std::move(gravar);
    tx.jaConfirmada();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    auto d = tx.desfazer();
    co_await std::move(d);
    std::rethrow_exception(falha);
  }
}

base::Tarefa<bool> BancoMensagens::gravarMensagem(MensagemMsg m, std::string minhaPessoaId,
                                                  ConferirSessao conferirSessao, bool contarNaoLida,
                                                  std::string nomePerfil) {
  using namespace banco_mensagens_detalhe;
  conferirSe(conferirSessao);
  if (m.id.empty() || m.conversaId.empty()) co_return false;
  auto c = nucleo_->conexao;
  std::optional<MensagemMsg> guardada;
  {
    auto vez = co_await c->vez();
    TransacaoEmPassos tx(c);
    std::exception_ptr falha;
    try {
      // The message, its conversation and the conversation's stored
      // metadata are read and written in one transaction, so the message
      // and its conversation land together or not at all.
      struct Leitura {
        std::optional<MensagemMsg> guardada;
        std::optional<ConversaLida> conversa;
      };
      auto ler = c->naVez([n = nucleo_, conta = m.contaId, id = m.id, conversa = m.conversaId,
                           procurada = origemProcurada(*nucleo_, m.contaId, m.conversaId)](sqlite::Conexao& k) {
        k.executar("BEGIN IMMEDIATE");
        try {
          Leitura r;
          r.guardada = lerMensagem(k, *n, conta, id);
          if (!r.guardada) r.conversa = lerConversa(k, *n, conta, conversa, procurada);
          return r;
        } catch (...) {
          k.executar("ROLLBACK");
          throw;
        }
      });
      Leitura lida = co_await std::move(ler);
      tx.jaComecada();
      conferirSe(conferirSessao);
      if (lida.guardada) {
        guardada = std::move(lida.guardada);
        auto d = tx.desfazer();
        co_await std::move(d);
      } else {
        const bool daEquipe = m.enviadaPelaEquipe();
        LinhaDaMensagem lm{m.contaId, m.conversaId, m.id, m.ts, daEquipe, m.interna, m.status,
                           nucleo_->selar(m.dadosJson().dump())};
        conferirSe(conferirSessao);

        std::optional<std::string> metaSelada;
        ConversaMsg conv;
        if (lida.conversa) {
          metaSelada = lida.conversa->metaSelada;
          conv = concluirConversa(*nucleo_, std::move(*lida.conversa));
        } else {
          conv.contaId = m.contaId;
          conv.id = m.conversaId;
        }
        if (!nomePerfil.empty()) conv.nomePerfil = nomePerfil;
        const bool site = m.contaId.starts_with("site:");
        if (m.interna && site && m.porId == "site" && conv.origemSite.empty()) {
          std::string host = hostDaNotaDoSite(m.texto);
          if (!host.empty()) conv.origemSite = std::move(host);
        }
        if (!m.interna && m.ts >= conv.ultimoEm) {
          conv.ultimoEm = m.ts;
          conv.previa = m.previa();
          conv.previaAutor = m.autorEfetivo();
          conv.previaMinha = daEquipe;
          conv.previaPorId = m.porId;
          conv.previaPorNome = m.porNome;
        } else if (conv.ultimoEm == 0) {
          conv.ultimoEm = m.ts;
        }
        if (daEquipe) {
          if (m.origem == "eco" || (!minhaPessoaId.empty() && minhaPessoaId == m.porId)) conv.naoLidas = 0;
        } else if (!m.interna) {
          if (m.ts >= conv.ultimaEntradaEm) {
            conv.ultimaEntradaEm = m.ts;
            conv.ultimaEntradaId = m.id;
          }
          const bool contavel = m.origem == "webhook" || (site && m.origem == "site");
          if (contarNaoLida && contavel && !m.conteudoOcultado()) conv.naoLidas += 1;
        }
        if (daEquipe && !m.interna) conv.sugestaoIa.reset();

        const LinhaDaConversa lc = linhaDe(conv);
        std::string metaNova = metaParaGravar(*nucleo_, conv.metaJson(), conv.perfilVisitante, metaSelada);
        conferirSe(conferirSessao);
        auto gravar = c->naVez([lm = std::move(lm), lc, metaNova = std::move(metaNova)](sqlite::Conexao& k) {
          inserirMensagem(k, lm);
          inserirConversa(k, lc, metaNova);
          k.executar("COMMIT");
        });
        co_await std::move(gravar);
        tx.jaConfirmada();
        co_return true;
      }
    } catch (...) {
      falha = std::current_exception();
    }
    if (falha) {
      auto d = tx.desfazer();
      co_await std::move(d);
      std::rethrow_exception(falha);
    }
  }
  // Known already: only a status may move on.
  if (!m.status.empty() && !(guardada->status == "read" && !ehEnvioChatwoot(m.contaId, m.id))) {
    auto t = atualizarStatus(m.contaId, m.id, m.status, m.erro, conferirSessao);
    co_await std::move(t);
  }
  co_return false;
}

base::Tarefa<void> BancoMensagens::atualizarStatus(std::string contaId, std::string mensagemId, std::string status,
                                                   std::string erro, ConferirSessao conferirSessao) {
  using namespace banco_mensagens_detalhe;
  if (ehEnvioChatwoot(contaId, mensagemId)) {
    auto t = atualizarEstadoEnvioChatwoot(contaId, mensagemId, status, erro, conferirSessao);
    co_await std::move(t);
    co_return;
  }
  conferirSe(conferirSessao);
  auto ler = mensagem(contaId, mensagemId);
  auto m = co_await std::move(ler);
  conferirSe(conferirSessao);
  if (!m) co_return;
  if (m->status == "read" && status != "failed") co_return;
  m->status = status;
  if (!erro.empty()) m->erro = erro;
  std::string dados = nucleo_->selar(m->dadosJson().dump());
  conferirSe(conferirSessao);
  auto t = nucleo_->conexao->executar([contaId, mensagemId, status, dados = std::move(dados)](sqlite::Conexao& k) {
    atualizarLinhaDaMensagem(k, contaId, mensagemId, status, dados);
  });
  co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::reagir(std::string contaId, std::string mensagemId, std::string emoji, bool minha,
                                          ConferirSessao conferirSessao) {
  using namespace banco_mensagens_detalhe;
  conferirSe(conferirSessao);
  auto ler = mensagem(contaId, mensagemId);
  auto m = co_await std::move(ler);
  conferirSe(conferirSessao);
  if (!m) co_return;
  (minha ? m->minhaReacao : m->reacao) = emoji;
  std::string dados = nucleo_->selar(m->dadosJson().dump());
  conferirSe(conferirSessao);
  auto t = nucleo_->conexao->executar([contaId, mensagemId, dados = std::move(dados)](sqlite::Conexao& k) {
    auto q = k.guardado("UPDATE mensagens SET dados_c = ? WHERE conta_id = ? AND id = ?");
    q->ligar(1, dados).ligar(2, contaId).ligar(3, mensagemId);
    q->executar();
  });
  co_await std::move(t);
}

base::Tarefa<void> BancoMensagens::guardarRascunho(std::string contaId, std::string conversaId, std::string rascunho,
                                                   ConferirSessao conferirSessao,
                                                   std::optional<std::string> textoEsperado) {
  using namespace banco_mensagens_detalhe;
  conferirSe(conferirSessao);
  auto c = nucleo_->conexao;
  auto vez = co_await c->vez();
  TransacaoEmPassos tx(c);
  std::exception_ptr falha;
  try {
    auto ler = c->naVez([contaId, conversaId](sqlite::Conexao& k) {
      k.executar("BEGIN IMMEDIATE");
      try {
        return metaSeladaDaLinha(k, contaId, conversaId);
      } catch (...) {
        k.executar("ROLLBACK");
        throw;
      }
    });
    std::optional<std::string> guardada = co_await std::move(ler);
    tx.jaComecada();
    conferirSe(conferirSessao);
    nlohmann::ordered_json meta;
    if (guardada) {
      meta = metaGuardada(*nucleo_, *guardada);
    } else {
      ConversaMsg nova;
      nova.contaId = contaId;
      nova.id = conversaId;
      meta = nova.metaJson();
    }
    conferirSe(conferirSessao);
    if (textoEsperado && leitura_registros::texto(meta, "rascunho") != *textoEsperado)
      throw ConflitoRascunhoConversa::instancia();
    meta["rascunho"] = rascunho;
    std::string selada = nucleo_->selar(meta.dump());
    conferirSe(conferirSessao);
    const bool existe = guardada.has_value();
    auto gravar = c->naVez([contaId, conversaId, existe, selada = std::move(selada)](sqlite::Conexao& k) {
      if (existe) {
        auto q = k.guardado("UPDATE conversas SET meta_c = ? WHERE conta_id = ? AND conversa_id = ?");
        q->ligar(1, selada).ligar(2, contaId).ligar(3, conversaId);
        q->executar();
      } else {
        auto q = k.guardado("INSERT INTO conversas (conta_id, conversa_id, meta_c) VALUES (?, ?, ?)");
        q->ligar(1, contaId).ligar(2, conversaId).ligar(3, selada);
        q->executar();
      }
      k.executar("COMMIT");
    });
    co_await std::move(gravar);
    tx.jaConfirmada();
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha) {
    auto d = tx.desfazer();
    co_await std::move(d);
    std::rethrow_exception(falha);
  }
}

base::Tarefa<void> BancoMensagens::fixarLocal(std::string contaId, std::string conversaId, std::string mensagemId,
                                              ConferirSessao guarda) {
  using namespace banco_mensagens_detalhe;
  conferirSe(guarda);
  auto lc = conversaOuNova(contaId, conversaId);
  ConversaMsg conv = co_await std::move(lc);
  conferirSe(guarda);
  if (!mensagemId.empty()) {
    auto lm = mensagem(contaId, mensagemId);
    auto m = co_await std::move(lm);
    conferirSe(guarda);
    if (!m || m->conversaId != conversaId || m->conteudoOcultado() || m->interna)
      throw ErroDeEstadoMensagens(t("Mensagem indisponível para fixar."));
  }
  conv.fixadaLocal = mensagemId;
  auto g = gravarConversa(std::move(conv), guarda);
  co_await std::move(g);
}

base::Tarefa<void> BancoMensagens::guardarSugestaoIa(std::string contaId, std::string conversaId,
                                                     nlohmann::json sugestao, ConferirSessao conferirSessao) {
  using namespace banco_mensagens_detalhe;
  conferirSe(conferirSessao);
  auto lc = conversaOuNova(contaId, conversaId);
  ConversaMsg conv = co_await std::move(lc);
  conferirSe(conferirSessao);
  if (sugestao.is_object()) conv.sugestaoIa = std::make_shared<const nlohmann::json>(std::move(sugestao));
  else conv.sugestaoIa.reset();
  auto g = gravarConversa(std::move(conv), conferirSessao);
  co_await std::move(g);
}

base::Tarefa<void> BancoMensagens::nomeDaAgenda(std::string contaId, std::string conversaId, std::string nome) {
  using namespace banco_mensagens_detalhe;
  auto lc = conversaOuNova(contaId, conversaId);
  ConversaMsg conv = co_await std::move(lc);
  conv.nomeAgenda = std::move(nome);
  auto g = gravarConversa(std::move(conv));
  co_await std::move(g);
}

base::Tarefa<void> BancoMensagens::atualizarEstado(nlohmann::json evento) {
  using namespace banco_mensagens_detalhe;
  namespace lr = leitura_registros;
  const std::string conta = lr::texto(evento, "conta");
  const std::string id = lr::texto(evento, "conversa");
  if (conta.empty() || id.empty()) co_return;
  auto lc = conversaOuNova(conta, id);
  ConversaMsg conv = co_await std::move(lc);
  if (lr::campo(evento, "estado")) conv.estado = lr::texto(evento, "estado");
  if (lr::campo(evento, "departamento")) conv.departamento = lr::texto(evento, "departamento");
  if (lr::campo(evento, "foto")) conv.foto = lr::texto(evento, "foto");
  if (lr::campo(evento, "origem_site")) {
    std::string host = hostDaOrigem(lr::texto(evento, "origem_site"));
    if (!host.empty()) conv.origemSite = std::move(host);
  }
  if (lr::campo(evento, "nome")) conv.nomePerfil = lr::texto(evento, "nome");
  if (const auto* e = lr::campo(evento, "etiquetas"); e && e->is_array()) {
    conv.etiquetas.clear();
    for (const auto& item : *e) conv.etiquetas.push_back(lr::comoTexto(item));
  }
  if (lr::campo(evento, "spam")) conv.spam = lr::flag(evento, "spam");
  if (conv.spam || conv.concluida()) conv.naoLidas = 0;
  auto g = gravarConversa(std::move(conv));
  co_await std::move(g);
}

base::Tarefa<void> BancoMensagens::atualizarPerfilVisitante(nlohmann::json evento) {
  using namespace banco_mensagens_detalhe;
  namespace lr = leitura_registros;
  auto perfil = PerfilVisitanteSite::deEvento(evento);
  const std::string conta = lr::texto(evento, "conta");
  const std::string id = lr::texto(evento, "conversa");
  // A profile that names no conversation would make a row without a key.
  if (!perfil || conta.empty() || id.empty()) co_return;
  auto lc = conversaOuNova(conta, id);
  ConversaMsg conv = co_await std::move(lc);
  conv.perfilVisitante = std::move(perfil);
  auto g = gravarConversa(std::move(conv));
  co_await std::move(g);
}

base::Tarefa<void> BancoMensagens::janelaDoServidor(std::string contaId, std::string conversaId, std::int64_t ts) {
  using namespace banco_mensagens_detalhe;
  auto lc = conversa(contaId, conversaId);
  auto conv = co_await std::move(lc);
  if (!conv || conv->ultimaEntradaEm >= ts) co_return;
  conv->ultimaEntradaEm = ts;
  auto g = gravarConversa(std::move(*conv));
  co_await std::move(g);
}

base::Tarefa<ConversaMsg> BancoMensagens::abrirConversa(std::string contaId, std::string conversaId) {
  using namespace banco_mensagens_detalhe;
  auto lc = conversaOuNova(contaId, conversaId);
  ConversaMsg conv = co_await std::move(lc);
  if (conv.ultimoEm == 0) {
    conv.ultimoEm =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    auto g = gravarConversa(conv);
    co_await std::move(g);
  }
  co_return conv;
}

base::Tarefa<std::optional<MensagemMsg>> BancoMensagens::atualizarEstadoEnvioChatwoot(std::string contaId,
                                                                                      std::string mensagemId,
                                                                                      std::string status,
                                                                                      std::string erro,
                                                                                      ConferirSessao conferirSessao) {
  using namespace banco_mensagens_detalhe;
  static constexpr std::string_view kAceitos[] = {"sending", "uncertain", "failed", "sent", "delivered", "read"};
  bool aceito = false;
  for (auto s : kAceitos) aceito = aceito || s == status;
  if (!ehEnvioChatwoot(contaId, mensagemId) || !aceito) naoFoiPossivelSalvar();
  struct Lida {
    std::string status;
    std::string dados;
    std::optional<MensagemMsg> mensagem;
  };
  for (int tentativa = 0; tentativa < 8; ++tentativa) {
    conferirSe(conferirSessao);
    auto ler = nucleo_->conexao->executar([n = nucleo_, contaId, mensagemId](sqlite::Conexao& k) {
      Lida r;
      auto q = k.guardado("SELECT " BANCO_MENSAGENS_COLUNAS " FROM mensagens WHERE conta_id = ? AND id = ? LIMIT 1");
      q->ligar(1, contaId).ligar(2, mensagemId);
      if (!q->passo()) return r;
      r.status = q->texto(6);
      r.dados = q->texto(7);
      r.mensagem = mensagemDaLinha(*q, *n, 0);
      return r;
    });
    Lida lida = co_await std::move(ler);
    conferirSe(conferirSessao);
    if (!lida.mensagem) co_return std::nullopt;
    MensagemMsg m = std::move(*lida.mensagem);
    conferirSe(conferirSessao);

    const std::string& antes = m.status;
    const bool manter = postoDoStatus(status) < postoDoStatus(antes) ||
                        (antes == "failed" && (status == "sending" || status == "uncertain")) ||
                        (antes == "uncertain" && status == "sending");
    if (!manter) m.status = status;
    if (m.status == "sent" || m.status == "delivered" || m.status == "read") m.erro.clear();
    else if (!manter) m.erro = erro;
    std::string dados = nucleo_->selar(m.dadosJson().dump());
    conferirSe(conferirSessao);

    auto gravar = nucleo_->conexao->executar([contaId, mensagemId, novoStatus = m.status, dados,
                                              statusLido = lida.status, dadosLidos = lida.dados](sqlite::Conexao& k) {
      auto q = k.guardado("UPDATE mensagens SET status = ?, dados_c = ? "
                          "WHERE conta_id = ? AND id = ? AND status = ? AND dados_c = ?");
      q->ligar(1, novoStatus).ligar(2, dados).ligar(3, contaId).ligar(4, mensagemId);
      q->ligar(5, statusLido).ligar(6, dadosLidos);
      q->executar();
      return k.mudancas();
    });
    const int mudadas = co_await std::move(gravar);
    conferirSe(conferirSessao);
    if (mudadas == 1) co_return m;
  }
  naoFoiPossivelSalvar();
}

} // namespace zerezi

#include "mensagens/telas/atendimento_da_conversa.hpp"

#include <algorithm>
#include <ctime>
#include <exception>

#include <nlohmann/json.hpp>

#include "mensagens/atendente/atendimento_cliente.hpp"
#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/controle/erros_conversa_mensagens.hpp"
#include "mensagens/janela/visual_mensagens.hpp"
#include "mensagens/telas/atendimento_da_conversa_privado.hpp"
#include "mensagens/telas/chips_de_atendimento.hpp"
#include "mensagens/telas/consentimento_atendimento.hpp"
#include "textos/idioma.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace atendimento_da_conversa {

namespace {

using Json = nlohmann::ordered_json;

std::string a(std::string_view texto) { return textoAtendimento(texto, Idioma::atual()); }

std::int64_t agoraS() { return static_cast<std::int64_t>(std::time(nullptr)); }

void nomear(GtkWidget* w, const std::string& nome, const std::string& acessivel) {
  gtk_widget_set_name(w, nome.c_str());
  if (!acessivel.empty()) atk_object_set_name(gtk_widget_get_accessible(w), acessivel.c_str());
}

std::string textoDe(const Json& o, const char* chave) {
  if (!o.is_object()) return {};
  auto it = o.find(chave);
  if (it == o.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

void avisar(const Estado& e, const std::string& texto) {
  if (e.montado) visual_mensagens::avisarMensagens(e.raiz, texto);
}

std::string textoDoComposer(const Estado& e) {
  return e.entradas.composer ? gtk::textoDoCampo(e.entradas.composer) : std::string();
}

// ---- running an action ----

using Acao = std::function<base::Tarefa<void>(PortaAtendimentoConversa&)>;

base::Tarefa<void> agir(P e, Acao acao, std::function<void()> confirmado) {
  if (e->ocupado || !e->cliente || !e->cliente->atual()) co_return;
  PortaAtendimentoConversa* porta = e->cliente;
  e->ocupado = true;
  refazer(e);
  std::exception_ptr falha;
  try {
    auto t = acao(*porta);
    co_await std::move(t);
    if (valido(*e, porta)) {
      auto recarga = porta->carregar();
      co_await std::move(recarga);
      if (valido(*e, porta) && confirmado) confirmado();
    }
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    falha = std::current_exception();
  }
  if (falha && valido(*e, porta)) avisar(*e, AtendimentoCliente::textoDoErro(falha, Idioma::atual()));
  if (e->montado && e->cliente == porta) {
    e->ocupado = false;
    refazer(e);
  }
}

void disparar(const P& e, Acao acao, std::function<void()> confirmado = {}) {
  base::disparar(agir(e, std::move(acao), std::move(confirmado)), "acao do atendimento da conversa");
}

// A menu choice counts only on a shown panel whose port is current and idle.
bool podeEscolher(const Estado& e) { return e.montado && e.cliente && e.cliente->atual() && !e.ocupado; }

// ---- loading ----

base::Tarefa<void> carregar(P e) {
  PortaAtendimentoConversa* porta = e->cliente;
  if (!porta) co_return;
  try {
    auto t = porta->abrir();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    // The next tick tries again; the panel keeps what it shows.
    co_return;
  }
  auto pessoas = porta->pessoas();
  if (!valido(*e, porta)) co_return;
  e->pessoasCarregadas = std::move(pessoas);
  refazer(e);
}

// ---- saved replies and macros ----

base::Tarefa<void> enviarRecurso(P e, ValorJson recurso, bool macro) {
  PortaAtendimentoConversa* porta = e->cliente;
  if (!podeEscolher(*e)) co_return;
  auto pergunta = confirmarRecurso(*porta, recurso, macro, e->pessoasCarregadas);
  const bool sim = co_await std::move(pergunta);
  if (!sim || !valido(*e, porta)) co_return;
  const std::string id = idComoTexto(recurso);
  const std::string chaveDoRecurso = std::string(macro ? "macro" : "resposta") + ":" + id;
  auto it = e->tentativas.find(chaveDoRecurso);
  if (it == e->tentativas.end())
    it = e->tentativas.emplace(chaveDoRecurso, Tentativa{e->entradas.composer, AtendimentoCliente::chave(),
                                                         textoDoComposer(*e)})
             .first;
  const std::string chave = it->second.chave;
  std::weak_ptr<Estado> fraco = e;
  auto confirmado = [fraco, chaveDoRecurso, macro] {
    auto e = fraco.lock();
    if (!e) return;
    auto t = e->tentativas.find(chaveDoRecurso);
    if (t == e->tentativas.end()) return;
    const Tentativa feita = t->second;
    e->tentativas.erase(t);
    if (!macro && e->entradas.composer && e->entradas.composer == feita.composer &&
        textoDoComposer(*e) == feita.texto) {
      GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->entradas.composer));
      gtk_text_buffer_set_text(b, "", 0);
    }
  };
  if (macro)
    disparar(e, [id, chave](PortaAtendimentoConversa& p) { return p.aplicarMacro(id, chave); }, confirmado);
  else
    disparar(e, [id, chave](PortaAtendimentoConversa& p) { return p.enviarResposta(id, chave); }, confirmado);
}

// ---- postponing and consent ----

base::Tarefa<void> adiarEmData(P e) {
  PortaAtendimentoConversa* porta = e->cliente;
  auto data = escolherData();
  const auto d = co_await std::move(data);
  if (!d || !valido(*e, porta)) co_return;
  auto hora = escolherHora();
  const auto h = co_await std::move(hora);
  if (!h || !valido(*e, porta)) co_return;
  const auto quando = momentoFuturo((*d)[0], (*d)[1], (*d)[2], h->first, h->second, agoraS());
  if (!quando) {
    avisar(*e, a("Agendamento inválido."));
    co_return;
  }
  const std::int64_t ate = *quando;
  disparar(e, [ate](PortaAtendimentoConversa& p) { return p.estado(EstadoAtendimentoConversa::adiada, ate); });
}

base::Tarefa<void> consentimento(P e) {
  PortaAtendimentoConversa* porta = e->cliente;
  if (!podeEscolher(*e)) co_return;
  auto pagina = ConsentimentoAtendimento(*porta, [porta] { return porta->atual(); }, e->entradas.conversa);
  const auto r = co_await std::move(pagina);
  if (!r || !valido(*e, porta)) co_return;
  const Json& j = r->json();
  const bool ativo = j.contains("consentido") && j["consentido"].is_boolean() && j["consentido"].get<bool>();
  const std::string fonte = textoDe(j, "fonte");
  const std::string evidencia = textoDe(j, "evidencia");
  disparar(e, [ativo, fonte, evidencia](PortaAtendimentoConversa& p) {
    return p.registrarConsentimento(ativo, evidencia, fonte);
  });
}

// ---- mentions ----

void mencionar(const P& e, const PessoaAtendimentoConversa& pessoa) {
  if (!e->montado || !e->entradas.emNota) return;
  const std::string mencao = "@" + (pessoa.nome.empty() ? a("Agentes") : pessoa.nome);
  if (e->entradas.registrarMencao) e->entradas.registrarMencao(pessoa.id, mencao);
  if (!e->entradas.composer) return;
  const std::string atual = textoDoComposer(*e);
  const std::string novo = atual + (atual.empty() ? "" : " ") + mencao + " ";
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->entradas.composer));
  gtk_text_buffer_set_text(b, novo.c_str(), static_cast<gint>(novo.size()));
  GtkTextIter fim;
  gtk_text_buffer_get_end_iter(b, &fim);
  gtk_text_buffer_place_cursor(b, &fim);
  gtk_widget_grab_focus(e->entradas.composer);
}

// ---- widgets ----

struct Item {
  std::string nome;   // the widget's name
  std::string rotulo; // shown as it is
  std::function<void()> escolher;
};

GtkWidget* menu(const P& e, const std::string& nome, const char* icone, const std::string& rotulo,
                std::vector<Item> itens) {
  GtkWidget* botao = gtk_menu_button_new();
  nomear(botao, nome, rotulo);
  gtk_widget_set_tooltip_text(botao, rotulo.c_str());
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(botao), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
  } else {
    gtk_button_set_label(GTK_BUTTON(botao), "@");
  }
  GtkWidget* m = gtk_menu_new();
  gtk_widget_set_name(m, (nome + "-menu").c_str());
  std::weak_ptr<Estado> fraco = e;
  for (auto& i : itens) {
    GtkWidget* mi = gtk_menu_item_new_with_label(i.rotulo.c_str());
    nomear(mi, i.nome, i.rotulo);
    auto* f = new std::function<void()>([fraco, escolher = std::move(i.escolher)] {
      auto e = fraco.lock();
      if (e && podeEscolher(*e) && escolher) escolher();
    });
    g_signal_connect_data(mi, "activate", G_CALLBACK(+[](GtkMenuItem*, gpointer d) {
                            (*static_cast<std::function<void()>*>(d))();
                          }),
                          f, +[](gpointer d, GClosure*) { delete static_cast<std::function<void()>*>(d); },
                          GConnectFlags(0));
    gtk_menu_shell_append(GTK_MENU_SHELL(m), mi);
  }
  gtk_widget_show_all(m);
  gtk_menu_button_set_popup(GTK_MENU_BUTTON(botao), m);
  gtk_widget_set_sensitive(botao, !e->ocupado && !itens.empty());
  return botao;
}

GtkWidget* botao(const P& e, const std::string& nome, const char* icone, const std::string& rotulo,
                 std::function<void()> aoClicar) {
  GtkWidget* b = gtk_button_new_with_label(rotulo.c_str());
  nomear(b, nome, rotulo);
  if (icone) {
    gtk_button_set_image(GTK_BUTTON(b), gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_BUTTON));
    gtk_button_set_always_show_image(GTK_BUTTON(b), TRUE);
  }
  gtk_widget_set_sensitive(b, !e->ocupado);
  std::weak_ptr<Estado> fraco = e;
  gtk::aoClicar(b, [fraco, aoClicar = std::move(aoClicar)] {
    auto e = fraco.lock();
    if (e && podeEscolher(*e)) aoClicar();
  });
  return b;
}

std::vector<ValorJson> mapas(const Json& lista) {
  std::vector<ValorJson> r;
  if (lista.is_array())
    for (const auto& e : lista)
      if (e.is_object()) r.emplace_back(e);
  return r;
}

// What the widgets show, as one text: the panel rebuilds only when it changes,
// so a refresh that brings nothing new keeps the focus where it is.
std::string assinatura(const Estado& e, const Controles& c, const std::vector<ValorJson>& atalhos) {
  Json j = Json::object();
  j["ocupado"] = e.ocupado;
  j["nota"] = e.entradas.emNota;
  j["idioma"] = Idioma::atual();
  j["c"] = Json::array({c.resumo, c.mencionar, c.respostas, c.macros, c.consentimento, c.prioridade, c.equipe,
                        c.etiquetas, c.reabrir, c.avaliacao, c.adiar, c.reativar, c.resolver, c.atalhos});
  Json pessoas = Json::array();
  for (const auto& p : e.pessoasCarregadas) pessoas.push_back({p.id, p.nome});
  j["pessoas"] = std::move(pessoas);
  Json oferecidas = Json::array();
  for (const auto& a : atalhos) oferecidas.push_back(idComoTexto(a));
  j["atalhos"] = std::move(oferecidas);
  return e.parteDoRetrato + j.dump();
}

// The narrowed snapshot while the port is current, read anew only when dirty.
const std::optional<RetratoAtendimento>& retratoAtual(Estado& e) {
  static const std::optional<RetratoAtendimento> nenhum;
  if (!e.cliente || !e.cliente->atual()) {
    e.retratoSujo = true;
    return nenhum;
  }
  if (e.retratoSujo) {
    e.retrato = e.cliente->retrato();
    e.parteDoRetrato.clear();
    if (e.retrato) {
      Json j = Json::object();
      j["conversas"] = e.retrato->conversas.json();
      j["respostas"] = e.retrato->respostas.json();
      j["macros"] = e.retrato->macros.json();
      j["etiquetas"] = e.retrato->etiquetas.json();
      j["config"] = e.retrato->config.json();
      j["admin"] = e.retrato->podeAdministrar;
      e.parteDoRetrato = j.dump();
    }
    e.retratoSujo = false;
  }
  return e.retrato;
}

void construir(const P& e, const std::optional<RetratoAtendimento>& r, const Controles& c,
               const std::vector<ValorJson>& oferecidas) {
  gtk::esvaziar(e->conteudo);
  if (!r || !e->entradas.podeResponder) return;
  const std::string idioma = Idioma::atual();
  const auto registro = r->conversa(e->entradas.conversa);
  if (c.resumo && registro) {
    GtkWidget* resumo = ResumoAtendimento(*registro, r->etiquetas, idioma);
    gtk_box_pack_start(GTK_BOX(e->conteudo), resumo, FALSE, FALSE, 0);
  }
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  gtk_widget_set_name(linha, "atendimento-acoes");
  gtk_box_pack_start(GTK_BOX(e->conteudo), linha, FALSE, FALSE, 0);
  auto por = [&](GtkWidget* w) { gtk_box_pack_start(GTK_BOX(linha), w, FALSE, FALSE, 0); };

  if (c.mencionar) {
    std::vector<Item> itens;
    for (const auto& p : e->pessoasCarregadas)
      itens.push_back({"atendimento-mencionar-" + p.id, p.nome.empty() ? p.id : p.nome,
                       [e = std::weak_ptr<Estado>(e), p] {
                         if (auto s = e.lock()) mencionar(s, p);
                       }});
    por(menu(e, "atendimento-mencionar", nullptr, a("Mencionar pessoa"), std::move(itens)));
  }
  std::weak_ptr<Estado> fraco = e;
  if (c.respostas) {
    std::vector<Item> itens;
    for (const auto& resp : mapas(r->respostas.json()))
      itens.push_back({"atendimento-resposta-" + idComoTexto(resp), rotuloDaResposta(resp), [fraco, resp] {
                         if (auto s = fraco.lock()) base::disparar(enviarRecurso(s, resp, false), "resposta pronta");
                       }});
    por(menu(e, "atendimento-respostas", "insert-text-symbolic", a("Respostas prontas"), std::move(itens)));
  }
  if (c.macros) {
    std::vector<Item> itens;
    for (const auto& m : mapas(r->macros.json()))
      itens.push_back({"atendimento-macro-" + idComoTexto(m), textoDe(m.json(), "nome"), [fraco, m] {
                         if (auto s = fraco.lock()) base::disparar(enviarRecurso(s, m, true), "macro");
                       }});
    por(menu(e, "atendimento-macros", "weather-storm-symbolic", a("Aplicar macro"), std::move(itens)));
  }
  if (c.consentimento)
    por(botao(e, "atendimento-consentimento", nullptr, a("Consentimento para campanhas"), [fraco] {
      if (auto s = fraco.lock()) base::disparar(consentimento(s), "consentimento");
    }));
  if (c.prioridade) {
    std::vector<Item> itens;
    for (auto p : {PrioridadeAtendimentoConversa::baixa, PrioridadeAtendimentoConversa::normal,
                   PrioridadeAtendimentoConversa::alta, PrioridadeAtendimentoConversa::urgente}) {
      const std::string n(nomeDe(p));
      itens.push_back({"atendimento-prioridade-" + n, a(n), [fraco, p] {
                         if (auto s = fraco.lock())
                           disparar(s, [p](PortaAtendimentoConversa& porta) { return porta.prioridade(p); });
                       }});
    }
    por(menu(e, "atendimento-prioridade", "emblem-important-symbolic", a("Prioridade"), std::move(itens)));
  }
  if (c.equipe) {
    std::vector<Item> itens;
    const Json& cfg = r->config.json();
    for (const auto& t : mapas(cfg.is_object() ? cfg.value("equipes", Json::array()) : Json::array())) {
      const std::string id = idComoTexto(t);
      itens.push_back({"atendimento-equipe-" + id, textoDe(t.json(), "nome"), [fraco, id] {
                         if (auto s = fraco.lock())
                           disparar(s, [id](PortaAtendimentoConversa& porta) { return porta.equipe(id); });
                       }});
    }
    por(menu(e, "atendimento-equipe", "system-users-symbolic", a("Equipe"), std::move(itens)));
  }
  if (c.etiquetas && registro) {
    std::vector<Item> itens;
    std::vector<std::string> tem;
    const Json& rj = registro->json();
    if (rj.contains("etiquetas") && rj["etiquetas"].is_array())
      for (const auto& x : rj["etiquetas"]) tem.push_back(x.is_string() ? x.get<std::string>() : x.dump());
    for (const auto& l : mapas(r->etiquetas.json())) {
      const std::string id = idComoTexto(l);
      const bool marcada = std::find(tem.begin(), tem.end(), id) != tem.end();
      const std::string nome = textoDe(l.json(), "nome");
      auto novas = alternarEtiqueta(*registro, id);
      itens.push_back({"atendimento-etiqueta-" + id, marcada ? "✓ " + nome : nome, [fraco, novas] {
                         if (auto s = fraco.lock())
                           disparar(s, [novas](PortaAtendimentoConversa& porta) { return porta.etiquetas(novas); });
                       }});
    }
    por(menu(e, "atendimento-etiquetas", "bookmark-new-symbolic", a("Etiquetas"), std::move(itens)));
  }
  auto estado = [fraco](EstadoAtendimentoConversa v, std::int64_t ate) {
    if (auto s = fraco.lock())
      disparar(s, [v, ate](PortaAtendimentoConversa& porta) { return porta.estado(v, ate); });
  };
  if (c.reabrir)
    por(botao(e, "atendimento-reabrir", nullptr, a("Reabrir"), [estado] { estado(EstadoAtendimentoConversa::aberta, 0); }));
  if (c.avaliacao)
    por(botao(e, "atendimento-avaliacao", nullptr, a("Pedir avaliação"), [fraco] {
      if (auto s = fraco.lock()) disparar(s, [](PortaAtendimentoConversa& porta) { return porta.pedirAvaliacao(); });
    }));
  if (c.adiar) {
    std::vector<Item> itens;
    const std::pair<const char*, std::pair<const char*, Adiamento>> kItens[] = {
        {"mensagem", {"Até a próxima mensagem", Adiamento::mensagem}},
        {"hora", {"Em uma hora", Adiamento::hora}},
        {"amanha", {"Amanhã", Adiamento::amanha}},
    };
    for (const auto& [chave, valor] : kItens) {
      const Adiamento item = valor.second;
      itens.push_back({std::string("atendimento-adiar-") + chave, a(valor.first),
                       [estado, item] { estado(EstadoAtendimentoConversa::adiada, adiarAte(item, agoraS())); }});
    }
    itens.push_back({"atendimento-adiar-data", a("Escolher data e hora"), [fraco] {
                       if (auto s = fraco.lock()) base::disparar(adiarEmData(s), "adiar para uma data");
                     }});
    por(menu(e, "atendimento-adiar", "alarm-symbolic", a("Adiar"), std::move(itens)));
  }
  if (c.reativar)
    por(botao(e, "atendimento-reativar", nullptr, a("Reativar"), [estado] { estado(EstadoAtendimentoConversa::aberta, 0); }));
  if (c.resolver)
    por(botao(e, "atendimento-resolver", "object-select-symbolic", a("Resolver"),
              [estado] { estado(EstadoAtendimentoConversa::resolvida, 0); }));
  if (e->ocupado) {
    GtkWidget* giro = gtk_spinner_new();
    gtk_widget_set_name(giro, "atendimento-ocupado");
    gtk_spinner_start(GTK_SPINNER(giro));
    por(giro);
  }
  if (c.atalhos) {
    if (!oferecidas.empty())
      gtk_box_pack_start(GTK_BOX(e->conteudo), AtalhosAtendimento(oferecidas, [fraco](const ValorJson& resp) {
                           if (auto s = fraco.lock()) base::disparar(enviarRecurso(s, resp, false), "resposta pronta");
                         }, idioma), FALSE, FALSE, 0);
  }
  gtk_widget_show_all(e->conteudo);
}

gboolean aoTemporizador(gpointer d) {
  auto e = static_cast<std::weak_ptr<Estado>*>(d)->lock();
  if (!e || !e->montado) return G_SOURCE_REMOVE;
  base::disparar(carregar(e), "recarregar o atendimento da conversa");
  return G_SOURCE_CONTINUE;
}

void pararPorta(Estado& e) {
  e.retratoSujo = true;
  e.retrato.reset();
  if (e.temporizador) g_source_remove(std::exchange(e.temporizador, 0));
  if (e.cliente && e.ouvinte) e.cliente->removerOuvinte(e.ouvinte);
  e.ouvinte = 0;
  e.cliente = nullptr;
}

void ouvirComposer(const P& e) {
  GtkTextBuffer* novo = e->entradas.composer ? gtk_text_view_get_buffer(GTK_TEXT_VIEW(e->entradas.composer)) : nullptr;
  if (novo == e->buffer) return;
  if (e->buffer && e->aoMudarTexto) g_signal_handler_disconnect(e->buffer, e->aoMudarTexto);
  if (e->buffer) g_object_unref(e->buffer);
  e->buffer = novo;
  e->aoMudarTexto = 0;
  if (!novo) return;
  g_object_ref(novo);
  auto* fraco = new std::weak_ptr<Estado>(e);
  e->aoMudarTexto = g_signal_connect_data(
      novo, "changed", G_CALLBACK(+[](GtkTextBuffer*, gpointer d) {
        if (auto s = static_cast<std::weak_ptr<Estado>*>(d)->lock()) refazer(s);
      }),
      fraco, +[](gpointer d, GClosure*) { delete static_cast<std::weak_ptr<Estado>*>(d); }, GConnectFlags(0));
}

void iniciar(const P& e) {
  PortaAtendimentoConversa* porta = e->entradas.porta;
  e->cliente = porta;
  if (!porta) return;
  if (porta->conta() != e->entradas.conta || porta->conversa() != e->entradas.conversa) {
    e->cliente = nullptr;
    throw ErroDeArgumentoConversa("porta_de_outra_conversa");
  }
  std::weak_ptr<Estado> fraco = e;
  e->retratoSujo = true;
  e->ouvinte = porta->adicionarOuvinte([fraco] {
    if (auto s = fraco.lock()) {
      s->retratoSujo = true;
      refazer(s);
    }
  });
  base::disparar(carregar(e), "abrir o atendimento da conversa");
  e->temporizador = g_timeout_add_seconds_full(G_PRIORITY_DEFAULT, intervaloDeRecargaS, aoTemporizador,
                                               new std::weak_ptr<Estado>(e),
                                               +[](gpointer d) { delete static_cast<std::weak_ptr<Estado>*>(d); });
}

} // namespace

bool valido(const Estado& e, const PortaAtendimentoConversa* porta) {
  return e.montado && porta && e.cliente == porta && porta->atual();
}

void refazer(const P& e) {
  if (!e->montado) return;
  const auto& r = retratoAtual(*e);
  const Controles c =
      controles(r, e->entradas.conta, e->entradas.conversa, e->entradas.emNota, e->entradas.podeResponder, e->ocupado);
  std::vector<ValorJson> oferecidas;
  if (r && c.atalhos) oferecidas = r->atalhos(textoDoComposer(*e));
  const std::string assin = r && e->entradas.podeResponder ? assinatura(*e, c, oferecidas) : std::string();
  gtk_widget_set_visible(e->raiz, !assin.empty());
  if (assin == e->desenhado) return;
  e->desenhado = assin;
  construir(e, r, c, oferecidas);
}

} // namespace atendimento_da_conversa

namespace adc = atendimento_da_conversa;

GtkWidget* AtendimentoDaConversa(EntradasAtendimentoDaConversa entradas) {
  auto e = std::make_shared<adc::Estado>();
  e->entradas = std::move(entradas);
  e->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_widget_set_name(e->raiz, ("atendimento-" + e->entradas.conta + "-" + e->entradas.conversa).c_str());
  g_object_set(e->raiz, "margin-start", 8, "margin-end", 8, "margin-top", 2, nullptr);
  gtk_widget_set_no_show_all(e->raiz, TRUE);
  e->conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_box_pack_start(GTK_BOX(e->raiz), e->conteudo, FALSE, FALSE, 0);
  gtk_widget_show(e->conteudo);
  g_object_set_data_full(G_OBJECT(e->raiz), "zerezi-atendimento-da-conversa", new adc::P(e), +[](gpointer d) {
    auto* p = static_cast<adc::P*>(d);
    auto& s = **p;
    s.montado = false;
    adc::pararPorta(s);
    if (s.buffer && s.aoMudarTexto) g_signal_handler_disconnect(s.buffer, s.aoMudarTexto);
    if (s.buffer) g_object_unref(s.buffer);
    s.buffer = nullptr;
    delete p;
  });
  adc::ouvirComposer(e);
  try {
    adc::iniciar(e);
  } catch (...) {
    gtk_widget_destroy(e->raiz);
    throw;
  }
  adc::refazer(e);
  return e->raiz;
}

void atualizarAtendimentoDaConversa(GtkWidget* painel, EntradasAtendimentoDaConversa entradas) {
  auto* p = static_cast<adc::P*>(g_object_get_data(G_OBJECT(painel), "zerezi-atendimento-da-conversa"));
  if (!p) return;
  adc::P e = *p;
  const bool saiuDaNota = e->entradas.emNota && !entradas.emNota;
  const bool outra = entradas.conta != e->entradas.conta || entradas.conversa != e->entradas.conversa ||
                     entradas.porta != e->entradas.porta;
  e->entradas = std::move(entradas);
  if (saiuDaNota && e->entradas.limparMencoes) e->entradas.limparMencoes();
  adc::ouvirComposer(e);
  if (outra) {
    adc::pararPorta(*e);
    // An action of the old port ends on its own; the new one starts idle.
    e->ocupado = false;
    e->pessoasCarregadas.clear();
    e->tentativas.clear();
    e->desenhado.clear();
    gtk_widget_set_name(painel, ("atendimento-" + e->entradas.conta + "-" + e->entradas.conversa).c_str());
    adc::iniciar(e);
  }
  adc::refazer(e);
}

PortaAtendimentoConversa* portaDoAtendimento(GtkWidget* painel) {
  auto* p = painel ? static_cast<adc::P*>(g_object_get_data(G_OBJECT(painel), "zerezi-atendimento-da-conversa")) : nullptr;
  return p ? (*p)->entradas.porta : nullptr;
}

GtkWidget* AtalhosAtendimento(const std::vector<ValorJson>& respostas, std::function<void(const ValorJson&)> escolher,
                              std::string_view idioma) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "atendimento-atalhos");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem), 200);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem), TRUE);
  GtkWidget* lista = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
  gtk_container_add(GTK_CONTAINER(rolagem), lista);
  auto* guardadas = new std::vector<ValorJson>(respostas);
  g_object_set_data_full(G_OBJECT(lista), "zerezi-respostas", guardadas,
                         +[](gpointer d) { delete static_cast<std::vector<ValorJson>*>(d); });
  for (const auto& r : respostas) {
    const std::string titulo = adc::rotuloDaResposta(r);
    GtkWidget* linha = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(linha), GTK_RELIEF_NONE);
    gtk_widget_set_name(linha, ("atendimento-atalho-" + adc::idComoTexto(r)).c_str());
    atk_object_set_name(gtk_widget_get_accessible(linha), titulo.c_str());
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    GtkWidget* t1 = gtk_label_new(titulo.c_str());
    const auto& j = r.json();
    std::string corpo = j.contains("texto") && j["texto"].is_string() ? j["texto"].get<std::string>() : std::string();
    GtkWidget* t2 = gtk_label_new(corpo.c_str());
    for (GtkWidget* l : {t1, t2}) {
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
      gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
      gtk_box_pack_start(GTK_BOX(textos), l, FALSE, FALSE, 0);
    }
    estilizar(t2, "label { font-size: 12px; opacity: 0.7; }");
    gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
    if (j.contains("anexos") && j["anexos"].is_array() && !j["anexos"].empty()) {
      GtkWidget* clipe = gtk_image_new_from_icon_name("mail-attachment-symbolic", GTK_ICON_SIZE_MENU);
      const std::string anexo = textoAtendimento("Anexo", idioma);
      gtk_widget_set_tooltip_text(clipe, anexo.c_str());
      atk_object_set_name(gtk_widget_get_accessible(clipe), anexo.c_str());
      gtk_box_pack_start(GTK_BOX(caixa), clipe, FALSE, FALSE, 0);
    }
    gtk_container_add(GTK_CONTAINER(linha), caixa);
    gtk::aoClicar(linha, [escolher, r] {
      if (escolher) escolher(r);
    });
    gtk_container_add(GTK_CONTAINER(lista), linha);
  }
  gtk_widget_set_visible(rolagem, !respostas.empty());
  return rolagem;
}

} // namespace zerezi

// The room page's timeline: the messages in room order as bubbles, the live
// activity row, the channel's beginning while it is empty, the unread marker
// and the pinned bar over it.
#include <functional>
#include <unordered_map>

#include "equipe/telas/sala/anexos_da_sala.hpp"
#include "equipe/telas/sala/balao_da_sala.hpp"
#include "equipe/telas/sala/comeco_do_canal.hpp"
#include "equipe/telas/sala/menu_da_mensagem_da_sala.hpp"
#include "equipe/telas/sala/sala_page_privado.hpp"
#include "equipe/telas/sala/sala_page_regras.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"
#include "ui/galeria/visualizador_midia.hpp"
#include "ui/mensagem/cartoes/atividade_da_conversa.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::sala_page {

namespace sala_page_linha_detalhe {

using nlohmann::json;

constexpr std::size_t kMensagensPorVez = 150;

// The drawing key of a message map, worked out once per map: a change of a
// message comes as a new map.
std::size_t hashDe(Tela& p, const MensagemDaSala& m) {
  auto& c = p.hashes[m.id()];
  if (&c.first.dados() != &m.dados()) c = {m, std::hash<std::string>{}(m.dados().dump())};
  return c.second;
}

std::shared_ptr<Quadro> montarQuadro(const EstadoDaSala& e) {
  auto q = std::make_shared<Quadro>();
  q->eu = e.pessoa().first;
  std::vector<const json*> doServico, pendentes;
  std::unordered_map<const json*, const MensagemDaSala*> de;
  doServico.reserve(e._mensagens.size());
  for (const auto& [id, m] : e._mensagens) {
    doServico.push_back(&m.dados());
    de[&m.dados()] = &m;
  }
  // Pending messages in the order they were written (their cids grow).
  for (const auto& [cid, m] : e._pendentes) {
    pendentes.push_back(&m.dados());
    de[&m.dados()] = &m;
  }
  for (const json* j : mensagensDaLinha(doServico, pendentes)) q->linha.push_back(*de[j]);
  q->outros = outrosDaSala(e._sala, q->eu);
  for (const auto& [id, l] : e._leituras) q->leituras[id] = l;
  q->variasPessoas = textoDe(e._sala, "tipo") != "direta";
  for (auto it = q->linha.rbegin(); it != q->linha.rend(); ++it)
    if (!q->eu.empty() && it->autorId() == q->eu) {
      q->ultimaMinha = it->id();
      if (q->variasPessoas) {
        const json* d = &it->dados();
        q->vistoPor = vistoPor(d, q->outros, e._leituras, e._vistas, e._sala, e._membros);
      }
      break;
    }
  return q;
}

GtkWidget* construir(Tela* p, const std::shared_ptr<Quadro>& q, std::size_t i, bool iniciaBloco) {
  if (i >= q->linha.size()) return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  EstadoDaSala& e = *p->estado;
  const MensagemDaSala& m = q->linha[i];
  EntradasDoBalaoDaSala b;
  b.mensagem = &m;
  b.minha = !q->eu.empty() && m.autorId() == q->eu;
  b.variasPessoas = q->variasPessoas;
  b.inicioDoBloco = iniciaBloco;
  if (b.minha) b.tique = tiqueDaSala(m, q->leituras, q->outros);
  if (m.local() && m.estado() == "falhou") {
    EstadoDaSala* pe = &e;
    b.reenviar = [pe, m] { pe->disparar(pe->_reenviar(m), "mandar de novo"); };
  }
  b.eu = q->eu;
  b.salaId = e.salaId;
  b.credencial = e._credencial;
  const std::string responde = m.respondeA();
  if (!responde.empty())
    if (auto it = e._mensagens.find(responde); it != e._mensagens.end()) b.citada = &it->second;
  if (m.id() == q->ultimaMinha) b.vistoPor = q->vistoPor;
  if (m.local()) {
    b.aoSegurar = [] {};
  } else {
    b.aoSegurar = [p, m] {
      p->estado->disparar(acoesDaMensagemDaSala(*p->estado, p->raiz, m, p->ultimoToque, [p] { focar(*p); }),
                          "menu da mensagem");
    };
    b.aoClicarComDireito = [p, m](largura::Ponto ponto) {
      p->estado->disparar(acoesDaMensagemDaSala(*p->estado, p->raiz, m, ponto, [p] { focar(*p); }), "menu da mensagem");
    };
  }
  const std::string id = m.id();
  b.reagir = [p, id](std::string emoji) {
    // A chip's reaction that fails is left alone: the next poll shows the truth.
    p->estado->disparar(
        [](std::string id, std::string emoji) -> base::Tarefa<void> {
          try {
            auto r = reagirNaSala(id, emoji);
            co_await std::move(r);
          } catch (const base::TarefaCancelada&) {
            throw;
          } catch (...) {
          }
        }(id, std::move(emoji)),
        "reagir");
  };
  GtkWidget* w = BalaoDaSala(b);
  gtk_widget_show_all(w);
  return w;
}

std::string assinatura(Tela& p, const Quadro& q, const MensagemDaSala& m) {
  std::size_t h = hashDe(p, m);
  auto juntar = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  if (!q.eu.empty() && m.autorId() == q.eu) juntar(static_cast<std::size_t>(tiqueDaSala(m, q.leituras, q.outros)) + 1);
  if (m.id() == q.ultimaMinha) {
    juntar(0xabcdefu);
    for (const auto& v : q.vistoPor) juntar(std::hash<std::string>{}(textoDe(v, "id") + textoDe(v, "nome")));
  }
  if (const std::string r = m.respondeA(); !r.empty()) {
    auto it = p.estado->_mensagens.find(r);
    juntar(it == p.estado->_mensagens.end() ? 1 : hashDe(p, it->second));
  }
  juntar(p.estado->_credencial ? 7 : 3);
  return std::to_string(h);
}

std::vector<galeria::MidiaVisualizavel> midiasDaLinha(Tela& p) {
  std::vector<galeria::MidiaVisualizavel> r;
  EstadoDaSala& e = *p.estado;
  if (!e._credencial) return r;
  for (const auto& m : montarQuadro(e)->linha) {
    if (m.apagada()) continue;
    for (const auto& a : m.anexos())
      if (textoDe(a, "tipo").rfind("audio/", 0) != 0) r.push_back(midiaDoAnexoDaEquipe(a, e._credencial, e.salaId));
  }
  return r;
}

void aoTocarNaLinha(GtkGestureMultiPress* g, gint, gdouble x, gdouble y, gpointer d) {
  auto* p = static_cast<Tela*>(d);
  GtkWidget* w = gtk_event_controller_get_widget(GTK_EVENT_CONTROLLER(g));
  int tx = 0, ty = 0;
  gtk_widget_translate_coordinates(w, gtk_widget_get_toplevel(w), static_cast<int>(x), static_cast<int>(y), &tx, &ty);
  p->ultimoToque = {static_cast<double>(tx), static_cast<double>(ty)};
}

void atualizarFixada(Tela& p, const Quadro& q) {
  std::vector<const json*> linha;
  linha.reserve(q.linha.size());
  for (const auto& m : q.linha) linha.push_back(&m.dados());
  const json* f = ultimaFixada(linha);
  p.idDaFixada = f ? textoDe(*f, "id") : std::string();
  if (f) gtk::definirTexto(p.fixadaTexto, textoDe(*f, "texto"));
  gtk_widget_set_visible(p.fixada, f != nullptr);
}

} // namespace sala_page_linha_detalhe

using namespace sala_page_linha_detalhe;

void atualizarLinha(Tela& p) {
  EstadoDaSala& e = *p.estado;
  if (!e._carregada) {
    if (p.conversa) gtk_widget_hide(p.conversa);
    gtk_widget_hide(p.fixada);
    return;
  }
  auto q = montarQuadro(e);
  p.quadro = q;
  atualizarFixada(p, *q);
  if (p.janelaDaLinha == 0) p.janelaDaLinha = kMensagensPorVez;
  std::size_t desde = q->linha.size() > p.janelaDaLinha ? q->linha.size() - p.janelaDaLinha : 0;
  // New messages at the bottom keep the oldest row shown where it is, up to
  // another batch: sliding the window by one row would move every row
  // below it and lay the whole timeline out again for each message.
  if (!p.inicioDaJanela.empty())
    for (std::size_t i = desde > kMensagensPorVez ? desde - kMensagensPorVez : 0; i < desde; ++i)
      if (q->linha[i].id() == p.inicioDaJanela) {
        desde = i;
        break;
      }
  // The unread marker stays in view when it is not far up.
  if (e._primeiraNaoLida)
    for (std::size_t i = desde > kMensagensPorVez ? desde - kMensagensPorVez : 0; i < desde; ++i)
      if (q->linha[i].id() == *e._primeiraNaoLida) {
        desde = i;
        break;
      }
  p.inicioDaJanela = desde < q->linha.size() ? q->linha[desde].id() : std::string();
  if (desde > 0) q->linha.erase(q->linha.begin(), q->linha.begin() + static_cast<std::ptrdiff_t>(desde));
  if (p.hashes.size() > 2 * q->linha.size() + 64) {
    std::set<std::string> ids;
    for (const auto& m : q->linha) ids.insert(m.id());
    for (auto it = p.hashes.begin(); it != p.hashes.end();) it = ids.count(it->first) ? std::next(it) : p.hashes.erase(it);
  }

  OpcoesDaConversaEntrePessoas o;
  std::vector<const json*> linha;
  linha.reserve(q->linha.size());
  for (const auto& m : q->linha) linha.push_back(&m.dados());
  o.itens = itensDaLinha(linha, q->eu);
  for (std::size_t i = 0; i < o.itens.size(); ++i) o.itens[i].assinatura = assinatura(p, *q, q->linha[i]);
  Tela* tp = &p;
  o.construirItem = [tp, q](std::size_t i, bool iniciaBloco) { return construir(tp, q, i, iniciaBloco); };
  std::vector<const json*> doServico;
  for (const auto& [id, m] : e._mensagens) doServico.push_back(&m.dados());
  const auto atividade = atividadeAoVivo(doServico, e._presenca, q->eu);
  if (!atividade.texto.empty()) o.atividade = AtividadeDaConversa(atividade.texto, atividade.daIa);
  if (textoDe(e._sala, "tipo") == "canal" && o.itens.empty() && !o.atividade) {
    // The same block while the name and description stay: a new one per
    // redraw would lay the timeline out again each time.
    const std::string a = textoDe(e._sala, "nome") + '\x1f' + textoDe(e._sala, "descricao");
    if (!p.comeco || a != p.assinaturaDoComeco) {
      if (p.comeco) g_object_unref(p.comeco);
      p.comeco = g_object_ref_sink(ComecoDoCanal(textoDe(e._sala, "nome"), textoDe(e._sala, "descricao"), [tp] { focar(*tp); }));
      p.assinaturaDoComeco = a;
    }
    o.vazio = p.comeco;
  } else if (p.comeco) {
    g_object_unref(p.comeco);
    p.comeco = nullptr;
  }
  o.primeiraNaoLida = e._primeiraNaoLida.value_or("");
  o.naoLidas = static_cast<int>(e._naoLidas);

  if (!p.conversa) {
    p.conversa = ConversaEntrePessoas(std::move(o));
    gtk_widget_set_name(p.conversa, ("sala-linha-" + e.salaId).c_str());
    gtk_widget_set_vexpand(p.conversa, TRUE);
    galeria::definirEscopoGaleriaDeMidia(p.conversa, [tp, viva = p.viva] {
      return *viva ? midiasDaLinha(*tp) : std::vector<galeria::MidiaVisualizavel>{};
    });
    GtkGesture* g = gtk_gesture_multi_press_new(p.conversa);
    gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(g), 0);
    gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(g), GTK_PHASE_CAPTURE);
    g_signal_connect(g, "pressed", G_CALLBACK(aoTocarNaLinha), &p);
    g_object_set_data_full(G_OBJECT(p.conversa), "sala-toque", g, g_object_unref);
    if (GTK_IS_SCROLLED_WINDOW(p.conversa))
      g_signal_connect(p.conversa, "edge-reached", G_CALLBACK(+[](GtkScrolledWindow*, GtkPositionType lado, gpointer d) {
                         auto* tp = static_cast<Tela*>(d);
                         if (lado == GTK_POS_BOTTOM) tp->viuOFim = true;
                         // The top before the first scroll to the newest is no request for more.
                         if (lado != GTK_POS_TOP || !tp->quadro || !tp->viuOFim) return;
                         if (tp->quadro->linha.size() < tp->janelaDaLinha) return; // all of it is shown
                         tp->janelaDaLinha += kMensagensPorVez;
                         agendarRepintura(*tp);
                       }),
                       &p);
    gtk_box_pack_start(GTK_BOX(p.coluna), p.conversa, TRUE, TRUE, 0);
    gtk_box_reorder_child(GTK_BOX(p.coluna), p.conversa, 4);
    gtk_widget_show_all(p.conversa);
  } else {
    definirConversaEntrePessoas(p.conversa, std::move(o));
    gtk_widget_show(p.conversa);
  }
}

} // namespace zerezi::sala_page

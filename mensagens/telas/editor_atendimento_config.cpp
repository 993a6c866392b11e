#include <chrono>

#include "mensagens/atendente/atendimento_textos.hpp"
#include "mensagens/telas/editor_atendimento_privado.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi::editor_atendimento_detalhe {

namespace ea = editor_atendimento;

namespace {

const char* const kDias[] = {"Seg", "Ter", "Qua", "Qui", "Sex", "Sáb", "Dom"};
const char* const kPrioridades[] = {"baixa", "normal", "alta", "urgente"};
const char* const kCanais[] = {"whatsapp", "site", "messenger", "instagram", "line", "telegram"};

void depoisDe(const std::weak_ptr<Editor>& fraco, void (*f)(const Dono&)) {
  // From an idle: the control that asked is among those rebuilt.
  struct Pedido {
    std::weak_ptr<Editor> ed;
    void (*f)(const Dono&);
  };
  g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer d) -> gboolean {
                    auto* p = static_cast<Pedido*>(d);
                    if (auto x = p->ed.lock(); x && x->raiz) p->f(x);
                    return G_SOURCE_REMOVE;
                  },
                  new Pedido{fraco, f}, +[](gpointer d) { delete static_cast<Pedido*>(d); });
}

Json* intervalo(Editor& e, const std::string& dia, std::size_t i) {
  auto h = e.dados.find("horarios");
  if (h == e.dados.end() || !h->is_object()) return nullptr;
  auto d = h->find(dia);
  if (d == h->end() || !d->is_array() || i >= d->size()) return nullptr;
  Json& par = (*d)[i];
  if (!par.is_array()) par = Json::array({540, 1080});
  while (par.size() < 2) par.push_back(0);
  return &par;
}

std::int64_t minutosDe(const Json& v) { return v.is_number() ? static_cast<std::int64_t>(v.get<double>()) : 0; }

void refazerHorarios(const Dono& ed) {
  gtk::esvaziar(ed->horarios);
  if (!ed->horarioComercial) return;
  std::weak_ptr<Editor> fraco = ed;
  for (int d = 0; d < 7; ++d) {
    const std::string dia = std::to_string(d);
    const std::string prefixo = "editor-dia-" + dia;
    GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    GtkWidget* nome = gtk_label_new(ed->a(kDias[d]).c_str());
    gtk_label_set_xalign(GTK_LABEL(nome), 0);
    gtk_widget_set_size_request(nome, 48, -1);
    gtk_box_pack_start(GTK_BOX(topo), nome, FALSE, FALSE, 0);
    GtkWidget* mais = gtk::botaoDeIcone("list-add-symbolic", (prefixo + "-adicionar").c_str(),
                                        ed->a("Horário comercial").c_str());
    gtk::aoClicar(mais, [fraco, dia] {
      auto e = fraco.lock();
      if (e && ea::adicionarIntervalo(e->dados, dia)) depoisDe(fraco, refazerHorarios);
    });
    gtk_box_pack_start(GTK_BOX(topo), mais, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(bloco), topo, FALSE, FALSE, 0);
    const Json& horarios = ed->dados["horarios"];
    const auto it = horarios.find(dia);
    const std::size_t n = it != horarios.end() && it->is_array() ? it->size() : 0;
    for (std::size_t i = 0; i < n; ++i) {
      const Json* par = intervalo(*ed, dia, i);
      if (!par) continue;
      const std::string nomeDoPar = prefixo + "-" + std::to_string(i);
      GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
      gtk_widget_set_margin_start(linha, 56);
      gtk_box_pack_start(GTK_BOX(linha),
                         _hora(ed, minutosDe((*par)[0]),
                               [fraco, dia, i](std::int64_t m) {
                                 if (auto e = fraco.lock())
                                   if (Json* p = intervalo(*e, dia, i)) (*p)[0] = m;
                               },
                               nomeDoPar + "-inicio"),
                         FALSE, FALSE, 0);
      GtkWidget* traco = gtk_label_new("–");
      gtk_widget_set_valign(traco, GTK_ALIGN_START);
      gtk_widget_set_margin_top(traco, 6);
      gtk_box_pack_start(GTK_BOX(linha), traco, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(linha),
                         _hora(ed, minutosDe((*par)[1]),
                               [fraco, dia, i](std::int64_t m) {
                                 if (auto e = fraco.lock())
                                   if (Json* p = intervalo(*e, dia, i)) (*p)[1] = m;
                               },
                               nomeDoPar + "-fim"),
                         FALSE, FALSE, 0);
      GtkWidget* remover = gtk::botaoDeIcone("list-remove-symbolic", (nomeDoPar + "-remover").c_str(),
                                             ed->a("Remover ação").c_str());
      gtk_widget_set_valign(remover, GTK_ALIGN_START);
      gtk::aoClicar(remover, [fraco, dia, i] {
        if (auto e = fraco.lock()) {
          ea::removerIntervalo(e->dados, dia, i);
          depoisDe(fraco, refazerHorarios);
        }
      });
      gtk_box_pack_start(GTK_BOX(linha), remover, FALSE, FALSE, 0);
      gtk_box_pack_start(GTK_BOX(bloco), linha, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(ed->horarios), bloco, FALSE, FALSE, 0);
  }
  gtk_widget_show_all(ed->horarios);
}

Json* equipe(Editor& e, std::size_t i) {
  Json& lista = e.dados["equipes"];
  if (!lista.is_array() || i >= lista.size() || !lista[i].is_object()) return nullptr;
  return &lista[i];
}

Json* membro(Editor& e, std::size_t i, const std::string& pessoa) {
  Json* eq = equipe(e, i);
  if (!eq) return nullptr;
  auto m = eq->find("membros");
  if (m == eq->end() || !m->is_array()) return nullptr;
  for (auto& x : *m)
    if (x.is_object() && x.value("id", Json()) == pessoa) return &x;
  return nullptr;
}

std::string textoDe(const Json& j, const char* chave) {
  auto it = j.find(chave);
  if (it == j.end() || it->is_null()) return {};
  return it->is_string() ? it->get<std::string>() : it->dump();
}

void refazerEquipes(const Dono& ed) {
  gtk::esvaziar(ed->equipes);
  std::weak_ptr<Editor> fraco = ed;
  const Json lista = ed->dados["equipes"];
  const auto pessoas = ea::pessoasAtribuiveis(ed->e.pessoas);
  for (std::size_t i = 0; i < (lista.is_array() ? lista.size() : 0); ++i) {
    if (!lista[i].is_object()) continue;
    const std::string prefixo = "editor-equipe-" + std::to_string(i);
    GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
    estilizar(bloco, "box { border: 1px solid alpha(@theme_fg_color, 0.15); border-radius: 10px; padding: 10px; }");
    GtkWidget* r = gtk_label_new(ed->a("Nome").c_str());
    gtk_label_set_xalign(GTK_LABEL(r), 0);
    gtk_box_pack_start(GTK_BOX(bloco), r, FALSE, FALSE, 0);
    GtkWidget* nome = gtk_entry_new();
    gtk_widget_set_name(nome, (prefixo + "-nome").c_str());
    gtk_entry_set_text(GTK_ENTRY(nome), textoDe(lista[i], "nome").c_str());
    atk_object_set_name(gtk_widget_get_accessible(nome), ed->a("Nome").c_str());
    struct Alvo {
      std::weak_ptr<Editor> ed;
      std::size_t i;
    };
    // A team's name is kept as typed.
    g_signal_connect_data(nome, "changed", G_CALLBACK(+[](GtkEntry* en, gpointer d) {
                            auto* a = static_cast<Alvo*>(d);
                            if (auto e = a->ed.lock())
                              if (Json* eq = equipe(*e, a->i)) (*eq)["nome"] = std::string(gtk_entry_get_text(en));
                          }),
                          new Alvo{fraco, i}, +[](gpointer d, GClosure*) { delete static_cast<Alvo*>(d); },
                          GConnectFlags(0));
    gtk_box_pack_start(GTK_BOX(bloco), nome, FALSE, FALSE, 0);
    for (const auto& p : pessoas) {
      const std::string id = textoDe(p, "id");
      const Json* m = membro(*ed, i, id);
      gtk_box_pack_start(GTK_BOX(bloco),
                         linhaDeMarcar(prefixo + "-pessoa-" + id, ea::nomeDaPessoa(p), "", m != nullptr,
                                       [fraco, i, id](bool sim) {
                                         auto e = fraco.lock();
                                         if (!e) return;
                                         if (Json* eq = equipe(*e, i)) ea::alternarMembro(*eq, id, sim);
                                         depoisDe(fraco, refazerEquipes);
                                       }),
                         FALSE, FALSE, 0);
      if (m) {
        const std::int64_t capacidade =
            m->contains("capacidade") && (*m)["capacidade"].is_number() ? static_cast<std::int64_t>((*m)["capacidade"].get<double>()) : 10;
        GtkWidget* cap = _numero(ed, "Capacidade", capacidade,
                                 [fraco, i, id](std::int64_t v) {
                                   if (auto e = fraco.lock())
                                     if (Json* x = membro(*e, i, id)) (*x)["capacidade"] = v;
                                 },
                                 100, prefixo + "-capacidade-" + id);
        gtk_widget_set_margin_start(cap, 28);
        gtk_box_pack_start(GTK_BOX(bloco), cap, FALSE, FALSE, 0);
      }
    }
    gtk_box_pack_start(GTK_BOX(ed->equipes), bloco, FALSE, FALSE, 0);
  }
  GtkWidget* adicionar = gtk_button_new_with_label(ed->a("Adicionar equipe").c_str());
  gtk_widget_set_name(adicionar, "editor-adicionar-equipe");
  gtk_widget_set_halign(adicionar, GTK_ALIGN_START);
  gtk::aoClicar(adicionar, [fraco] {
    auto e = fraco.lock();
    if (!e) return;
    const auto agora = std::chrono::duration_cast<std::chrono::microseconds>(
                           std::chrono::system_clock::now().time_since_epoch())
                           .count();
    Json& lista = e->dados["equipes"];
    if (!lista.is_array()) lista = Json::array();
    lista.push_back(ea::novaEquipe(e->e.idioma, agora));
    depoisDe(fraco, refazerEquipes);
  });
  gtk_box_pack_start(GTK_BOX(ed->equipes), adicionar, FALSE, FALSE, 0);
  gtk_widget_show_all(ed->equipes);
}

GtkWidget* interruptor(const std::string& nome, const std::string& texto, bool ligado, std::function<void(bool)> f) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  GtkWidget* r = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_box_pack_start(GTK_BOX(linha), r, FALSE, FALSE, 0);
  GtkWidget* sw = gtk_switch_new();
  gtk_widget_set_name(sw, nome.c_str());
  gtk_switch_set_active(GTK_SWITCH(sw), ligado);
  atk_object_set_name(gtk_widget_get_accessible(sw), texto.c_str());
  g_signal_connect_data(sw, "notify::active", G_CALLBACK(+[](GtkSwitch* s, GParamSpec*, gpointer d) {
                          (*static_cast<std::function<void(bool)>*>(d))(gtk_switch_get_active(s));
                        }),
                        new std::function<void(bool)>(std::move(f)),
                        +[](gpointer d, GClosure*) { delete static_cast<std::function<void(bool)>*>(d); },
                        GConnectFlags(0));
  gtk_box_pack_end(GTK_BOX(linha), sw, FALSE, FALSE, 0);
  return linha;
}

} // namespace

GtkWidget* _configuracao(const Dono& ed) {
  GtkWidget* form = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  std::weak_ptr<Editor> fraco = ed;
  gtk_box_pack_start(GTK_BOX(form), _texto(ed, "Fuso horário", "fuso", {.limite = 80}, "editor-campo-fuso"), FALSE,
                     FALSE, 0);
  gtk_box_pack_start(GTK_BOX(form),
                     interruptor("editor-horario-comercial", ed->a("Horário comercial"), ed->horarioComercial,
                                 [fraco](bool sim) {
                                   auto e = fraco.lock();
                                   if (!e) return;
                                   e->horarioComercial = sim;
                                   ea::ligarHorarioComercial(e->dados, sim);
                                   refazerHorarios(e);
                                 }),
                     FALSE, FALSE, 0);
  ed->horarios = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(ed->horarios, "editor-horarios");
  gtk_box_pack_start(GTK_BOX(form), ed->horarios, FALSE, FALSE, 0);
  refazerHorarios(ed);

  gtk_box_pack_start(GTK_BOX(form),
                     _texto(ed, "Mensagem fora do horário", "fora_horario",
                            {.limite = 2000, .linhas = 2, .obrigatorio = false}, "editor-campo-fora-horario"),
                     FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(form), titulo(ed->a("Equipe")), FALSE, FALSE, 0);
  ed->equipes = gtk_box_new(GTK_ORIENTATION_VERTICAL, 10);
  gtk_widget_set_name(ed->equipes, "editor-equipes");
  gtk_box_pack_start(GTK_BOX(form), ed->equipes, FALSE, FALSE, 0);
  refazerEquipes(ed);

  for (const char* p : kPrioridades) {
    const std::string prioridade = p;
    gtk_box_pack_start(GTK_BOX(form), titulo(ed->a(p)), FALSE, FALSE, 0);
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 16);
    gtk_box_pack_start(GTK_BOX(linha),
                       _numero(ed, "Primeira resposta (min)", ea::minutosDoSla(ed->dados, prioridade, 0),
                               [fraco, prioridade](std::int64_t m) {
                                 if (auto e = fraco.lock()) ea::definirSla(e->dados, prioridade, 0, m);
                               },
                               10080, "editor-sla-" + prioridade + "-primeira"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(linha),
                       _numero(ed, "Resolução (min)", ea::minutosDoSla(ed->dados, prioridade, 1),
                               [fraco, prioridade](std::int64_t m) {
                                 if (auto e = fraco.lock()) ea::definirSla(e->dados, prioridade, 1, m);
                               },
                               43200, "editor-sla-" + prioridade + "-resolucao"),
                       FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(form), linha, FALSE, FALSE, 0);
  }

  gtk_box_pack_start(GTK_BOX(form), titulo(ed->a("Pesquisa ao resolver")), FALSE, FALSE, 0);
  GtkWidget* canais = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(canais), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(canais), 6);
  std::vector<std::string> marcados;
  if (auto it = ed->dados.find("csat_canais"); it != ed->dados.end() && it->is_array())
    for (const auto& c : *it)
      if (c.is_string()) marcados.push_back(c.get<std::string>());
  for (const char* c : kCanais) {
    const std::string canal = c;
    GtkWidget* chip = gtk_toggle_button_new_with_label(c);
    gtk_widget_set_name(chip, ("editor-csat-" + canal).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip),
                                 std::find(marcados.begin(), marcados.end(), canal) != marcados.end());
    struct Alvo {
      std::weak_ptr<Editor> ed;
      std::string canal;
    };
    g_signal_connect_data(chip, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                            auto* a = static_cast<Alvo*>(d);
                            if (auto e = a->ed.lock()) ea::alternarCanal(e->dados, a->canal, gtk_toggle_button_get_active(b));
                          }),
                          new Alvo{fraco, canal}, +[](gpointer d, GClosure*) { delete static_cast<Alvo*>(d); },
                          GConnectFlags(0));
    gtk_container_add(GTK_CONTAINER(canais), chip);
  }
  gtk_box_pack_start(GTK_BOX(form), canais, FALSE, FALSE, 0);

  gtk_box_pack_start(GTK_BOX(form),
                     _numero(ed, "Limite diário de destinatários", ea::limiteDiario(ed->dados),
                             [fraco](std::int64_t v) {
                               if (auto e = fraco.lock()) e->dados["limite_diario"] = v;
                             },
                             100, "editor-limite-diario"),
                     FALSE, FALSE, 0);
  return form;
}

} // namespace zerezi::editor_atendimento_detalhe

// The rules section: custom rules staff add, edit, switch and delete; the
// protected core and the code tools, both read-only.
#include <gtk/gtk.h>

#include <cmath>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/painel_admin_page/secao_pecas.hpp"

namespace zerezi::painel_admin {

namespace secao_regras_detalhe {

constexpr std::size_t kLinhasNoMaximo = 200;

// The map elements of `regras[chave]`, only when both are what they should be.
std::vector<json> regrasEm(const json& dados, const char* chave) {
  std::vector<json> r;
  auto rules = dados.find("rules");
  if (rules == dados.end() || !rules->is_object()) return r;
  auto lista = rules->find(chave);
  if (lista == rules->end() || !lista->is_array()) return r;
  for (const json& e : *lista)
    if (e.is_object()) r.push_back(e);
  return r;
}

bool ligada(const json& regra) {
  auto e = regra.find("enabled");
  return e == regra.end() || !(e->is_boolean() && !e->get<bool>());
}

std::string idEmTexto(const json& item, const char* chave) {
  auto id = item.find(chave);
  return id == item.end() || id->is_null() ? std::string() : textoDe(*id);
}

json idRecebido(const json& regra) {
  auto id = regra.find("id");
  return id == regra.end() ? json() : *id;
}

GtkWidget* nota(const char* texto) {
  GtkWidget* l = gtk_label_new(texto);
  gtk_widget_set_name(l, "painel-nota");
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_line_wrap(GTK_LABEL(l), TRUE);
  gtk_widget_set_margin_bottom(l, 8);
  return l;
}

void detalhesDaRegra(Painel& p, const json& regra, bool comEscopo) {
  std::vector<GtkWidget*> tags;
  if (comEscopo) tags.push_back(AdminStatusTag(txt(regra, {"scope", "escopo"}, "geral"), AdminTone::brand));
  p.verDetalhes(txt(regra, {"title", "titulo"}), txt(regra, {"body", "conteudo"}, ""), std::move(tags));
}

base::Tarefa<void> editarRegra(std::shared_ptr<Painel> p, std::optional<json> regra) {
  const json r = regra.value_or(json::object());
  Editor editor(p->raiz, "regra-editor", regra ? t("Editar regra") : t("Nova regra"));
  GtkWidget* titulo = editor.campo("regra-titulo", t("Título"), txt(r, {"title", "titulo"}, ""));
  editor.campo("regra-escopo", t("Escopo"), txt(r, {"scope", "escopo"}, "geral"));
  editor.area("regra-conteudo", t("Conteúdo"), txt(r, {"body", "conteudo"}, ""), 7, 16);
  auto pedido = editor.mostrar(titulo);
  auto textos = co_await std::move(pedido);
  if (!textos || !p->aberta) co_return;
  const std::string t1 = base::aparar((*textos)[0]), escopo = base::aparar((*textos)[1]),
                    corpo = base::aparar((*textos)[2]);
  if (t1.empty() || corpo.empty()) co_return;
  if (!regra) {
    auto acao = p->agir("add", {{"title", t1}, {"scope", escopo}, {"body", corpo}, {"enabled", true}}, "regra:nova");
    co_await std::move(acao);
    co_return;
  }
  const std::string id = idEmTexto(r, "id");
  auto acao = p->agir("edit", {{"id", idRecebido(r)}, {"title", t1}, {"scope", escopo}, {"body", corpo}},
                      "regra:" + (id.empty() ? std::string("nova") : id));
  co_await std::move(acao);
}

base::Tarefa<void> excluirRegra(std::shared_ptr<Painel> p, json regra) {
  auto pergunta = perguntar(p->raiz, "regra-excluir", t("Excluir regra?"),
                            t("Esta regra personalizada será removida da camada ativa."), t("Excluir"));
  const bool sim = co_await std::move(pergunta);
  if (!sim || !p->aberta) co_return;
  auto acao = p->agir("delete", {{"id", idRecebido(regra)}}, "regra:" + idEmTexto(regra, "id"));
  co_await std::move(acao);
}

GtkWidget* acoesRegra(Painel& p, const json& regra, std::size_t i) {
  const std::string n = std::to_string(i);
  const std::string id = idEmTexto(regra, "id");
  if (!p.ocupado.empty() && p.ocupado == "regra:" + id) return anelDeOcupado("regra-ocupada-" + n);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  std::weak_ptr<Painel> fraco = p.shared_from_this();
  if (p.pode("toggle")) {
    GtkWidget* s = gtk_switch_new();
    gtk_widget_set_name(s, ("regra-switch-" + n).c_str());
    gtk_widget_set_valign(s, GTK_ALIGN_CENTER);
    gtk_switch_set_active(GTK_SWITCH(s), ligada(regra));
    gtk_widget_set_sensitive(s, p.ocupado.empty());
    atk_object_set_name(gtk_widget_get_accessible(s), t("Regra ativa"));
    auto* dado = new std::pair<std::weak_ptr<Painel>, std::string>(fraco, id);
    g_signal_connect_data(
        s, "state-set", G_CALLBACK((+[](GtkSwitch*, gboolean, gpointer d) -> gboolean {
          auto* par = static_cast<std::pair<std::weak_ptr<Painel>, std::string>*>(d);
          // The reload after the action shows the state the service keeps.
          depois([fraco = par->first, id = par->second] {
            if (auto p = fraco.lock())
              base::disparar(p->agir("toggle", {{"id", id}}, "regra:" + id), "alternar uma regra");
          });
          return TRUE;
        })),
        dado, [](gpointer d, GClosure*) { delete static_cast<std::pair<std::weak_ptr<Painel>, std::string>*>(d); },
        static_cast<GConnectFlags>(0));
    gtk_box_pack_start(GTK_BOX(caixa), s, FALSE, FALSE, 0);
  }
  GtkWidget* menu = menuDeAcoes(
      "regra-acoes-" + n,
      [fraco, regra] {
        std::vector<EntradaDoMenu> e;
        auto p = fraco.lock();
        if (!p) return e;
        e.push_back({"regra-detalhes", t("Detalhes"), [fraco, regra] {
                       if (auto p = fraco.lock()) detalhesDaRegra(*p, regra, true);
                     }});
        if (p->pode("edit"))
          e.push_back({"regra-editar", t("Editar"), [fraco, regra] {
                         if (auto p = fraco.lock()) base::disparar(editarRegra(p, regra), "editar uma regra");
                       }});
        if (p->pode("delete"))
          e.push_back({"regra-excluir", t("Excluir"), [fraco, regra] {
                         if (auto p = fraco.lock()) base::disparar(excluirRegra(p, regra), "excluir uma regra");
                       }});
        return e;
      },
      p.ocupado.empty());
  gtk_box_pack_start(GTK_BOX(caixa), menu, FALSE, FALSE, 0);
  return caixa;
}

std::string subtituloDaFerramenta(const json& f) {
  auto juntar = [&](const char* chave) {
    std::string r;
    auto v = f.find(chave);
    if (v == f.end() || !v->is_array()) return r;
    for (const json& e : *v) r += (r.empty() ? "" : ", ") + textoDe(e);
    return r;
  };
  std::string partes[] = {juntar("args"), juntar("groups")};
  std::string r;
  for (const auto& parte : partes)
    if (!parte.empty()) r += (r.empty() ? "" : " · ") + parte;
  return r;
}

bool escreve(const json& f) {
  auto w = f.find("write");
  return w != f.end() && w->is_boolean() && w->get<bool>();
}

bool padrao(const json& f) {
  auto d = f.find("default");
  return d != f.end() && d->is_boolean() && d->get<bool>();
}

} // namespace secao_regras_detalhe

std::vector<GtkWidget*> desenharRegras(Painel& p) {
  using namespace secao_regras_detalhe;
  const auto nucleo = regrasEm(p.dados, "core");
  const auto gerenciaveis = regrasEm(p.dados, "managed");
  const auto ferramentas = p.lista("tools");
  long long totalDeFerramentas = static_cast<long long>(ferramentas.size());
  if (ferramentas.empty()) totalDeFerramentas = std::llround(num(p.dados.value("total_tools", json())));
  std::size_t ativas = 0;
  for (const json& r : gerenciaveis) ativas += ligada(r);

  std::vector<GtkWidget*> vistas;
  vistas.push_back(AdminMetricGrid(
      {
          {"view-list-symbolic", formatos::formatarNumero(static_cast<long long>(gerenciaveis.size())), t("Gerenciáveis"),
           formatos::formatarNumero(static_cast<long long>(ativas)) + " " + t("ativas"), AdminTone::brand, {}},
          {"changes-prevent-symbolic", formatos::formatarNumero(static_cast<long long>(nucleo.size())), t("Protegidas"),
           t("núcleo operacional"), AdminTone::neutral, {}},
          {"applications-engineering-symbolic", formatos::formatarNumero(totalDeFerramentas), t("Ferramentas de código"),
           t("catálogo técnico"), AdminTone::success, {}},
      },
      4));

  const std::string& aba = p.abaRegras;
  if (aba == "protegidas")
    vistas.push_back(nota(t("O núcleo é somente leitura para impedir mudanças acidentais nas regras-mãe.")));
  else if (aba == "ferramentas")
    vistas.push_back(
        nota(t("Estas ferramentas refletem o código publicado. Alterações exigem revisão e novo build do serviço.")));
  else if (gerenciaveis.empty())
    vistas.push_back(AdminEmptyState("folder-documents-symbolic", t("Nenhuma regra personalizada."),
                                     t("Crie regras adicionais sem alterar o núcleo protegido.")));

  const auto itens = p.filtrar(aba == "protegidas" ? nucleo : aba == "ferramentas" ? ferramentas : gerenciaveis);
  std::weak_ptr<Painel> fraco = p.shared_from_this();
  for (std::size_t i = 0; i < itens.size() && i < kLinhasNoMaximo; ++i) {
    const json& item = itens[i];
    Linha l;
    if (aba == "protegidas") {
      l.icone = "changes-prevent-symbolic";
      l.titulo = txt(item, {"titulo", "title", "id"});
      l.subtitulo = txt(item, {"scope"}, "geral") + " · " + txt(item, {"source", "origem"}, "core");
      l.status = t("Protegida");
      l.onTap = [fraco, item] {
        if (auto p = fraco.lock())
          p->verDetalhes(txt(item, {"titulo", "title", "id"}), txt(item, {"body", "conteudo"}, ""),
                         {AdminStatusTag(t("Somente leitura"), AdminTone::neutral)});
      };
      l.nome = "regra-protegida-" + std::to_string(i);
    } else if (aba == "ferramentas") {
      const bool w = escreve(item);
      l.icone = w ? "document-edit-symbolic" : "view-reveal-symbolic";
      l.titulo = txt(item, {"name", "nome"});
      l.subtitulo = subtituloDaFerramenta(item);
      l.status = w ? t("Escrita") : t("Leitura");
      l.onTap = [fraco, item, w] {
        auto p = fraco.lock();
        if (!p) return;
        std::vector<GtkWidget*> tags{w ? AdminStatusTag(t("Escrita"), AdminTone::warning)
                                       : AdminStatusTag(t("Leitura"), AdminTone::success)};
        if (padrao(item)) tags.push_back(AdminStatusTag(t("Padrão"), AdminTone::brand));
        p->verDetalhes(txt(item, {"name", "nome"}), txt(item, {"doc", "descricao"}, t("Sem descrição.")),
                       std::move(tags));
      };
      l.nome = "ferramenta-linha-" + std::to_string(i);
    } else {
      l.icone = "emblem-documents-symbolic";
      l.titulo = txt(item, {"title", "titulo", "id"});
      l.subtitulo = txt(item, {"scope", "escopo"}, "geral");
      l.mostrarPonto = true;
      l.ok = ligada(item);
      l.trailing = acoesRegra(p, item, i);
      l.onTap = [fraco, item] {
        if (auto p = fraco.lock()) detalhesDaRegra(*p, item, false);
      };
      l.nome = "regra-linha-" + std::to_string(i);
    }
    vistas.push_back(linha(l));
  }
  return vistas;
}

void adicionarRegra(Painel& p) {
  if (!p.ocupado.empty() || !p.pode("add")) return;
  base::disparar(secao_regras_detalhe::editarRegra(p.shared_from_this(), std::nullopt), "adicionar uma regra");
}

} // namespace zerezi::painel_admin

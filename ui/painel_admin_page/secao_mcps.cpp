// The MCP servers section: which servers answer, and for the configurable
// ones a rename, a new description and the switch; new servers stay drafts
// until the service provisions them.
#include <gtk/gtk.h>

#include <charconv>

#include "base/texto.hpp"
#include "textos/formatos.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_ui/pecas_admin.hpp"
#include "ui/painel_admin_page/painel_admin.hpp"
#include "ui/painel_admin_page/secao_pecas.hpp"

namespace zerezi::painel_admin {

namespace secao_mcps_detalhe {

bool verdadeiro(const json& item, const char* chave) {
  auto v = item.find(chave);
  return v != item.end() && v->is_boolean() && v->get<bool>();
}

bool desligado(const json& item) {
  auto v = item.find("enabled");
  return v != item.end() && v->is_boolean() && !v->get<bool>();
}

std::string slugEmTexto(const json& s) {
  auto v = s.find("slug");
  return v == s.end() || v->is_null() ? std::string() : textoDe(*v);
}

// The trimmed port as a whole number; anything else (80.5, "80a") is 0.
long long porta(const std::string& texto) {
  const std::string p = base::aparar(texto);
  long long r = 0;
  auto [fim, erro] = std::from_chars(p.data(), p.data() + p.size(), r);
  return p.empty() || erro != std::errc() || fim != p.data() + p.size() ? 0 : r;
}

base::Tarefa<void> editarMcp(std::shared_ptr<Painel> p, std::optional<json> servidor) {
  const json s = servidor.value_or(json::object());
  const bool novo = !servidor;
  Editor editor(p->raiz, "mcp-editor", novo ? t("Novo servidor MCP") : t("Editar servidor MCP"));
  GtkWidget* slug = editor.campo("mcp-slug", t("Identificador"), txt(s, {"slug"}, ""), novo);
  GtkWidget* nome = editor.campo("mcp-nome", t("Nome"), txt(s, {"nome"}, ""));
  editor.area("mcp-descricao", t("Descrição"), txt(s, {"descricao"}, ""), 3, 6);
  if (novo) {
    editor.campo("mcp-rota", t("Rota MCP"), "");
    editor.campo("mcp-porta", t("Porta"), "", true, true);
    editor.campo("mcp-habilidade", t("Habilidade"), "");
    editor.campo("mcp-fonte", t("Fonte de dados"), "");
    editor.nota(t("Novos servidores ficam como rascunho até o serviço e a rota serem provisionados."));
  }
  auto pedido = editor.mostrar(novo ? slug : nome);
  auto textos = co_await std::move(pedido);
  if (!textos || !p->aberta) co_return;
  std::vector<std::string> v;
  for (const auto& x : *textos) v.push_back(base::aparar(x));
  if (novo) {
    json dados = {{"slug", v[0]},      {"nome", v[1]},       {"descricao", v[2]}, {"rota", v[3]},
                  {"porta", porta(v[4])}, {"habilidade", v[5]}, {"fonte", v[6]}};
    auto acao = p->agir("add", std::move(dados), "mcp:" + v[0]);
    co_await std::move(acao);
    co_return;
  }
  // The identifier names the server; its field could not change.
  const std::string id = base::aparar(slugEmTexto(s));
  auto acao = p->agir("edit", {{"slug", id}, {"nome", v[1]}, {"descricao", v[2]}}, "mcp:" + id);
  co_await std::move(acao);
}

base::Tarefa<void> alternarMcp(std::shared_ptr<Painel> p, json servidor) {
  const std::string slug = slugEmTexto(servidor);
  if (!desligado(servidor)) {
    auto pergunta = perguntar(p->raiz, "mcp-desativar", t("Desativar servidor MCP?"),
                              t("O servidor deixará de atender novas ferramentas até ser ativado novamente."),
                              t("Desativar"));
    const bool sim = co_await std::move(pergunta);
    if (!sim || !p->aberta) co_return;
  }
  auto acao = p->agir("toggle", {{"slug", slug}}, "mcp:" + slug);
  co_await std::move(acao);
}

void detalhesDoMcp(Painel& p, const json& s) {
  json corpo = json::object();
  for (const char* chave : {"url", "rota", "servico", "porta", "habilidade", "fonte"}) {
    auto v = s.find(chave);
    corpo[chave] = v == s.end() ? json() : *v;
  }
  const bool responde = verdadeiro(s, "responde");
  p.verDetalhes(txt(s, {"nome"}), corpo.dump(2),
                {responde ? AdminStatusTag(t("No ar"), AdminTone::success) : AdminStatusTag(t("Fora"), AdminTone::danger),
                 AdminStatusTag(txt(s, {"grupo"}, t("Servidor")), AdminTone::brand)});
}

GtkWidget* acoesMcp(Painel& p, const json& s, std::size_t i) {
  const std::string n = std::to_string(i);
  if (!p.ocupado.empty() && p.ocupado == "mcp:" + slugEmTexto(s)) return anelDeOcupado("mcp-ocupado-" + n);
  if (!verdadeiro(s, "configurable")) return AdminStatusTag(t("Protegido"), AdminTone::neutral);
  std::weak_ptr<Painel> fraco = p.shared_from_this();
  return menuDeAcoes(
      "mcp-acoes-" + n,
      [fraco, s] {
        std::vector<EntradaDoMenu> e;
        auto p = fraco.lock();
        if (!p) return e;
        if (p->pode("edit"))
          e.push_back({"mcp-editar", t("Editar"), [fraco, s] {
                         if (auto p = fraco.lock()) base::disparar(editarMcp(p, s), "editar um servidor MCP");
                       }});
        if (p->pode("toggle") && !verdadeiro(s, "draft"))
          e.push_back({desligado(s) ? "mcp-ativar" : "mcp-desativar", desligado(s) ? t("Ativar") : t("Desativar"),
                       [fraco, s] {
                         if (auto p = fraco.lock()) base::disparar(alternarMcp(p, s), "alternar um servidor MCP");
                       }});
        return e;
      },
      p.ocupado.empty());
}

} // namespace secao_mcps_detalhe

std::vector<GtkWidget*> desenharMcps(Painel& p) {
  using namespace secao_mcps_detalhe;
  const auto servidores = p.lista("itens");
  const auto visiveis = p.filtrar(servidores);
  auto figura = [&](const char* chave, double senao) {
    auto v = p.dados.find(chave);
    return v != p.dados.end() && !v->is_null() ? textoDe(*v) : formatos::formatarNumero(senao);
  };
  std::vector<GtkWidget*> vistas;
  vistas.push_back(p.contadores({{figura("total", static_cast<double>(servidores.size())), t("servidores")},
                                 {figura("no_ar", 0), t("no ar")},
                                 {figura("fora", 0), t("fora")},
                                 {formatos::formatarNumero(static_cast<double>(visiveis.size())), t("visíveis")}}));
  std::weak_ptr<Painel> fraco = p.shared_from_this();
  for (std::size_t i = 0; i < visiveis.size(); ++i) {
    const json& s = visiveis[i];
    std::string subtitulo;
    for (const std::string& parte : {txt(s, {"descricao"}, ""), txt(s, {"rota"}, "")})
      if (!parte.empty()) subtitulo += (subtitulo.empty() ? "" : " · ") + parte;
    Linha l;
    l.icone = "network-workgroup-symbolic";
    l.titulo = txt(s, {"nome"});
    l.subtitulo = subtitulo;
    l.mostrarPonto = true;
    l.ok = verdadeiro(s, "responde");
    l.trailing = acoesMcp(p, s, i);
    l.onTap = [fraco, s] {
      if (auto p = fraco.lock()) detalhesDoMcp(*p, s);
    };
    l.nome = "mcp-linha-" + std::to_string(i);
    vistas.push_back(linha(l));
  }
  return vistas;
}

void adicionarServidorMcp(Painel& p) {
  if (!p.ocupado.empty() || !p.pode("add")) return;
  base::disparar(secao_mcps_detalhe::editarMcp(p.shared_from_this(), std::nullopt), "adicionar um servidor MCP");
}

} // namespace zerezi::painel_admin

// The small views every analytics tab is made of.
#include <gtk/gtk.h>

#include "ui/analytics/abas_analytics.hpp"

namespace zerezi::analytics {

std::string ContextoDaAba::quem(const nlohmann::json& linha, std::size_t i) const {
  if (nomes() && linha.contains("nome") && linha["nome"].is_string()) return linha["nome"].get<std::string>();
  return "Conta " + std::to_string(i + 1);
}
std::shared_ptr<EstadoDoGrafico> ContextoDaAba::grafico(const std::string& chave) {
  auto& e = graficos[chave];
  if (!e) e = std::make_shared<EstadoDoGrafico>();
  return e;
}
std::shared_ptr<EstadoDaTabela> ContextoDaAba::tabela(const std::string& chave) {
  auto& e = tabelas[chave];
  if (!e) e = std::make_shared<EstadoDaTabela>();
  return e;
}

namespace {
GtkWidget* caixa(const Elementos& elementos) {
  GtkWidget* b = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  for (GtkWidget* e : elementos) gtk_box_pack_start(GTK_BOX(b), e, FALSE, FALSE, 0);
  return b;
}
} // namespace

GtkWidget* texto(const std::string& s, const char* nome) {
  GtkWidget* l = gtk_label_new(s.c_str());
  if (nome) gtk_widget_set_name(l, nome);
  return l;
}
GtkWidget* secao(const std::string& titulo, Elementos elementos, const std::string&) {
  elementos.insert(elementos.begin(), texto(titulo));
  return caixa(elementos);
}
GtkWidget* bloco(const std::string& titulo, GtkWidget* conteudo, const std::string&) {
  return caixa({texto(titulo), conteudo});
}
GtkWidget* painel(GtkWidget* conteudo) { return conteudo; }
GtkWidget* duas(Elementos elementos) { return caixa(elementos); }
GtkWidget* seloClasse(const std::string& classe) { return texto(classe); }
GtkWidget* linhaClasse(const std::string& classe, const std::string& t) { return caixa({seloClasse(classe), texto(t)}); }
GtkWidget* celulaRetencao(std::optional<double> v) { return texto(v ? std::to_string(static_cast<int>(*v)) + "%" : "—"); }
std::vector<Coluna> porDia(const std::vector<nlohmann::json>& linhas, const std::vector<std::string>& chaves) {
  std::vector<Coluna> r;
  for (const auto& l : linhas) {
    Coluna c{l.value("dia", ""), {}, {}};
    for (const auto& k : chaves) c.valores.push_back(l.contains(k) && l[k].is_number() ? l[k].get<double>() : 0);
    r.push_back(std::move(c));
  }
  return r;
}

} // namespace zerezi::analytics

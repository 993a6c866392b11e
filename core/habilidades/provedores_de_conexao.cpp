// How the catalogue's connections group into one row per provider.
#include <algorithm>
#include <array>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/habilidades/catalogo_habilidades.hpp"

namespace zerezi {

namespace {

bool comeca(std::string_view texto, std::string_view inicio) { return texto.substr(0, inicio.size()) == inicio; }

struct Rotulos {
  std::string_view conectar;
  std::string_view conectarOcupado;
  std::string_view desconectar;
};

Rotulos rotulosDe(const std::string& nome) {
  if (nome == "Google" || nome == "Google Workspace")
    return {"Conectar conta Google", "Abrindo o Google...", "Desconectar conta Google"};
  if (nome == "GitHub") return {"Conectar GitHub", "Abrindo o GitHub...", "Desconectar GitHub"};
  if (nome == "E-mail privado")
    return {"Conectar e-mail privado", "Conectar e-mail privado", "Desconectar e-mail privado"};
  if (nome == "Bancos de dados")
    return {"Conectar banco externo", "Conectar banco externo", "Desconectar banco de dados"};
  if (nome == "Meta")
    return {"Conectar WhatsApp Business", "Conectar WhatsApp Business", "Desconectar WhatsApp Business"};
  if (nome == "Facebook e Instagram")
    return {"Conectar Messenger e Instagram", "Conectar Messenger e Instagram",
            "Desconectar uma Página ou Instagram"};
  return {"Conectar", "Conectar", "Desconectar"};
}

} // namespace

bool GrupoDeProvedor::conectado() const {
  return std::any_of(itens.begin(), itens.end(), [](const ValorJson& e) { return flagDaHabilidade(e, "conectado"); });
}

std::string provedorDe(const ValorJson& entrada) {
  std::string grupo = base::aparar(textoDaHabilidade(entrada, "grupo"));
  if (!grupo.empty()) return grupo;
  const std::string id = textoDaHabilidade(entrada, "id");
  if (comeca(id, "google_")) return "Google";
  if (id == "whatsapp" || comeca(id, "facebook") || comeca(id, "meta")) return "Meta";
  return "Outros";
}

int ordemDoProvedor(const std::string& nome) {
  if (comeca(nome, "Google")) return 0;
  static constexpr std::array<std::string_view, 5> kSeguintes{"E-mail privado", "Bancos de dados", "GitHub", "Meta",
                                                              "Facebook e Instagram"};
  for (std::size_t i = 0; i < kSeguintes.size(); ++i)
    if (nome == kSeguintes[i]) return static_cast<int>(i) + 1;
  return 6;
}

std::vector<GrupoDeProvedor> porProvedor(const std::vector<ValorJson>& entradas) {
  std::vector<GrupoDeProvedor> grupos;
  for (const auto& e : entradas) {
    const std::string nome = provedorDe(e);
    auto g = std::find_if(grupos.begin(), grupos.end(), [&](const GrupoDeProvedor& x) { return x.nome == nome; });
    if (g == grupos.end()) {
      grupos.push_back(GrupoDeProvedor{.nome = nome});
      g = std::prev(grupos.end());
    }
    g->itens.push_back(e);
    if (g->conta.empty()) g->conta = base::aparar(textoDaHabilidade(e, "conta"));
    if (textoDaHabilidade(e, "tipo") == "conectar" && !flagDaHabilidade(e, "conectado")) g->faltaConectar = true;
  }
  std::stable_sort(grupos.begin(), grupos.end(), [](const GrupoDeProvedor& a, const GrupoDeProvedor& b) {
    return ordemDoProvedor(a.nome) < ordemDoProvedor(b.nome);
  });
  return grupos;
}

std::string chaveDoProvedor(const std::string& nome) { return comeca(nome, "Google") ? "Google" : nome; }

bool provedorConectavel(const std::string& nome) {
  static constexpr std::array<std::string_view, 7> kConectaveis{
      "Google", "Google Workspace", "GitHub", "E-mail privado", "Bancos de dados", "Meta", "Facebook e Instagram"};
  return std::find(kConectaveis.begin(), kConectaveis.end(), nome) != kConectaveis.end();
}

std::string rotuloConectar(const std::string& nome, bool ocupado) {
  const Rotulos r = rotulosDe(nome);
  return std::string(ocupado ? r.conectarOcupado : r.conectar);
}

std::string rotuloDesconectar(const std::string& nome) { return std::string(rotulosDe(nome).desconectar); }

} // namespace zerezi

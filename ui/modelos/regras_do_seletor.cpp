#include "ui/modelos/regras_do_seletor.hpp"

#include <algorithm>
#include <cmath>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "app/estado/familias/modelos_da_conversa.hpp"
#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

namespace campo = base::campo;

struct Nivel {
  const char* id;
  const char* rotulo;
  const char* frase;
};

const Nivel* nivelDe(const std::string& id) {
  static const Nivel kNiveis[] = {
      {"auto", "automático", "o modelo decide"},
      {"off", "off", "responde direto, o mais rápido"},
      {"minimal", "mínimo", "quase sem pensar, bem rápido"},
      {"low", "pouco", "mais rápido"},
      {"medium", "médio", "equilíbrio entre rapidez e cuidado"},
      {"high", "bastante", "pensa mais antes de responder"},
      {"xhigh", "muito", "pensa bem mais, mais lento"},
      {"max", "ao máximo", "o mais profundo e o mais lento"},
  };
  for (const auto& n : kNiveis)
    if (id == n.id) return &n;
  return nullptr;
}

const Conversation* ouAberta(const AppState& s, const Conversation* c) {
  return c ? c : (nucleo(s).current ? &*nucleo(s).current : nullptr);
}

} // namespace

std::string _maiuscula(const std::string& texto) {
  if (texto.empty()) return texto;
  const char* resto = g_utf8_next_char(texto.c_str());
  gchar* primeira = g_utf8_strup(texto.c_str(), resto - texto.c_str());
  std::string r = std::string(primeira) + resto;
  g_free(primeira);
  return r;
}

std::string rotuloDoNivelDeRaciocinio(const std::string& nivel) {
  if (const Nivel* n = nivelDe(nivel)) return Idioma::texto(n->rotulo);
  if (nivel.empty()) return t("automático");
  return _maiuscula(nivel);
}

std::string fraseDoNivelDeRaciocinio(const std::string& nivel) {
  if (const Nivel* n = nivelDe(nivel)) return Idioma::texto(n->frase);
  return {};
}

std::vector<std::string> selosDoModelo(const nlohmann::ordered_json* info) {
  std::vector<std::string> selos;
  if (!info || !info->is_object()) return selos;
  const std::string selo = base::aparar(campo::texto(*info, "selo"));
  if (!selo.empty()) selos.push_back(selo);
  const bool deCredito = campo::texto(*info, "cobranca") == "credito" || campo::booleano(*info, "credito", false);
  if (deCredito && std::find(selos.begin(), selos.end(), "crédito") == selos.end()) selos.push_back("crédito");
  return selos;
}

bool modeloEscolheRaciocinio(const AppState& s, const Conversation* conversa) {
  conversa = ouAberta(s, conversa);
  const bool zu = conversa ? conversa->zu : modosDaConversa(s).zu();
  if (zu) return false;
  if (!modelosDaConversa(s).capacidadeDoModeloEm(conversa, "raciocinio")) return false;
  return modelosDaConversa(s).thinkingLevelsDe(conversa).size() >= 2;
}

namespace seletor_modelo {

bool online(const std::optional<std::pair<std::string, std::string>>& status) {
  return !status || status->first == "online";
}

std::vector<std::string> candidatos(const AppState& s, const ProviderProfile& perfil, const Conversation* conversa,
                                    const std::string& filtro, bool mostrandoTodos) {
  conversa = ouAberta(s, conversa);
  std::vector<std::string> lista =
      perfil.temFiltroDeModelos() && !mostrandoTodos ? perfil.modelosParaMostrar() : perfil.models;
  lista = ModelosDaConversa::motoresDoModo(std::move(lista),
                                  {.daCasa = projetosRemotos(s).ehDaCasa(perfil), .modoCodigo = projetosDasConversas(s).modoCodigoDe(conversa)});
  if (filtro.empty()) return lista;
  std::erase_if(lista, [&](const std::string& m) {
    // The field's text is lower-cased by Unicode rules, so are both sides here.
    if (base::minusculas(m).find(filtro) != std::string::npos) return false;
    const std::string rotulo = base::minusculas(motorDeTurnos(s).rotuloDoModelo(m, perfil.presetId.value_or("")));
    return rotulo.find(filtro) == std::string::npos;
  });
  return lista;
}

std::string contagem(const ProviderProfile& perfil) {
  const std::string modelos = t(" modelos");
  if (perfil.temFiltroDeModelos())
    return std::to_string(perfil.modelosParaMostrar().size()) + "/" + std::to_string(perfil.models.size()) + modelos;
  return std::to_string(perfil.models.size()) + modelos;
}

std::string resumo(const AppState& s, const Conversation* conversa, const std::string& nivel) {
  conversa = ouAberta(s, conversa);
  const std::string atual = modelosDaConversa(s).modeloEfetivoDe(conversa);
  if (!base::aparar(atual).empty()) {
    const ProviderProfile* p = provedoresEMotores(s).provedorDaConversa(conversa);
    std::string r = motorDeTurnos(s).rotuloDoModelo(atual, p ? p->presetId.value_or("") : std::string());
    if (!nivel.empty()) r += " \u00B7 " + rotuloDoNivelDeRaciocinio(nivel);
    return r;
  }
  std::size_t total = 0;
  for (const auto& p : provedoresEMotores(s).providers) total += p.models.size();
  return std::to_string(total) + " \u00B7 " + t("Modelos");
}

void ControleDoNivel::definir(std::vector<std::string> niveis, std::string nivel) {
  niveis_ = std::move(niveis);
  nivel_ = std::move(nivel);
}

std::size_t ControleDoNivel::indice(double posicao) const {
  if (niveis_.empty()) return 0;
  const double r = std::round(posicao);
  if (r <= 0) return 0;
  return std::min(static_cast<std::size_t>(r), niveis_.size() - 1);
}

std::size_t ControleDoNivel::indiceMostrado() const {
  if (niveis_.empty()) return 0;
  if (arrastando_ && indiceArrastado_) return std::min(*indiceArrastado_, niveis_.size() - 1);
  auto it = std::find(niveis_.begin(), niveis_.end(), nivel_);
  return it == niveis_.end() ? 0 : static_cast<std::size_t>(it - niveis_.begin());
}

std::optional<std::string> ControleDoNivel::escolha(double posicao) const {
  if (niveis_.empty()) return std::nullopt;
  const std::string& n = niveis_[indice(posicao)];
  if (n == nivel_) return std::nullopt;
  return n;
}

void ControleDoNivel::inicioDoArrasto() {
  indiceArrastado_ = indiceMostrado();
  arrastando_ = true;
}

std::optional<std::string> ControleDoNivel::mudou(double posicao) {
  if (arrastando_) {
    indiceArrastado_ = indice(posicao);
    return std::nullopt;
  }
  return escolha(posicao);
}

std::optional<std::string> ControleDoNivel::fimDoArrasto(double posicao) {
  arrastando_ = false;
  indiceArrastado_.reset();
  return escolha(posicao);
}

} // namespace seletor_modelo

} // namespace zerezi

#include "core/checkpoints/checkpoint_do_turno.hpp"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/json_campos.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

std::string textoDe(const Json& m, const char* chave) {
  auto it = m.find(chave);
  return it == m.end() || it->is_null() ? std::string() : base::campo::comoTexto(*it);
}

bool verdadeiro(const Json& m, const char* chave) {
  auto it = m.find(chave);
  return it != m.end() && it->is_boolean() && it->get<bool>();
}

std::optional<int> modo(const Json& m, const char* chave) {
  auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return std::nullopt;
  if (it->is_number_integer() || it->is_number_unsigned()) {
    const auto v = it->get<std::int64_t>();
    if (v >= 0 && v <= 511) return static_cast<int>(v);
  } else if (it->is_number_float()) {
    const double v = it->get<double>();
    if (v == std::floor(v) && v >= 0 && v <= 511) return static_cast<int>(v);
  }
  throw std::invalid_argument("invalid_checkpoint_modes");
}

// A number truncated, a missing or null one `padrao`; another kind fails.
bool inteiroOpcional(const Json& m, const char* chave, std::optional<std::int64_t>& saida) {
  auto it = m.find(chave);
  if (it == m.end() || it->is_null()) return true;
  if (!it->is_number()) return false;
  saida = base::campo::comoInteiro(*it);
  return true;
}

} // namespace

LeituraDoCheckpointExcedida::LeituraDoCheckpointExcedida()
    : std::runtime_error(t("O arquivo excede o limite de 8 MiB do checkpoint.")) {}

ArquivoDoCheckpoint ArquivoDoCheckpoint::fromJson(const Json& m) {
  ArquivoDoCheckpoint a;
  a.caminho = textoDe(m, "caminho");
  a.caminhoDestino = textoDe(m, "caminho_destino");
  a.referencia = textoDe(m, "referencia");
  a.hashAntes = textoDe(m, "hash_antes");
  a.hashDepois = textoDe(m, "hash_depois");
  a.hashDestinoDepois = textoDe(m, "hash_destino_depois");
  a.erro = textoDe(m, "erro");
  if (auto it = m.find("revisao"); it != m.end() && !it->is_null()) a.revisao = base::campo::comoTexto(*it);
  a.existia = verdadeiro(m, "existia");
  a.restaurado = verdadeiro(m, "restaurado");
  a.modoAntesPosix = modo(m, "modo_antes_posix");
  a.modoDepoisPosix = modo(m, "modo_depois_posix");
  if (auto it = m.find("trechos_aceitos"); it != m.end() && it->is_array())
    for (const auto& t : *it)
      if (t.is_string()) a.trechosAceitos.push_back(t.get<std::string>());
  return a;
}

Json ArquivoDoCheckpoint::toJson() const {
  Json m = Json::object();
  m["caminho"] = caminho;
  if (!caminhoDestino.empty()) m["caminho_destino"] = caminhoDestino;
  m["referencia"] = referencia;
  m["existia"] = existia;
  m["hash_antes"] = hashAntes;
  m["hash_depois"] = hashDepois;
  if (!hashDestinoDepois.empty()) m["hash_destino_depois"] = hashDestinoDepois;
  if (modoAntesPosix) m["modo_antes_posix"] = *modoAntesPosix;
  if (modoDepoisPosix) m["modo_depois_posix"] = *modoDepoisPosix;
  m["restaurado"] = restaurado;
  if (revisao != "pendente") m["revisao"] = revisao;
  if (!trechosAceitos.empty()) m["trechos_aceitos"] = trechosAceitos;
  if (!erro.empty()) m["erro"] = erro;
  return m;
}

bool ArquivoDoCheckpoint::foiAlterado() const {
  const std::string referenciaDoHash = existia ? hashAntes : "-";
  if (!hashDepois.empty() && hashDepois != referenciaDoHash) return true;
  if (!hashDestinoDepois.empty() && hashDestinoDepois != referenciaDoHash) return true;
  return modoAntesPosix && modoDepoisPosix && *modoAntesPosix != *modoDepoisPosix;
}

std::optional<CheckpointDoTurno> CheckpointDoTurno::fromJson(const Json& valor) {
  if (!valor.is_object()) return std::nullopt;
  CheckpointDoTurno c;
  c.id = base::aparar(textoDe(valor, "id"));
  if (c.id.empty()) return std::nullopt;
  std::optional<std::int64_t> criado;
  if (!inteiroOpcional(valor, "criado_em", criado)) return std::nullopt;
  c.criadoEm = criado.value_or(0);
  if (auto it = valor.find("estado"); it != valor.end()) c.estado = base::campo::comoTexto(*it);
  auto arquivos = valor.find("arquivos");
  if (arquivos != valor.end() && !arquivos->is_null()) {
    if (!arquivos->is_array()) return std::nullopt;
    try {
      for (const auto& a : *arquivos)
        if (a.is_object()) c.arquivos.push_back(ArquivoDoCheckpoint::fromJson(a));
    } catch (const std::invalid_argument&) {
      return std::nullopt;
    }
  }
  if (!inteiroOpcional(valor, "restaurado_em", c.restauradoEm)) return std::nullopt;
  return c;
}

Json CheckpointDoTurno::toJson() const {
  Json m = Json::object();
  m["id"] = id;
  m["criado_em"] = criadoEm;
  m["estado"] = estado;
  Json lista = Json::array();
  for (const auto& a : arquivos) lista.push_back(a.toJson());
  m["arquivos"] = std::move(lista);
  if (restauradoEm) m["restaurado_em"] = *restauradoEm;
  return m;
}

bool CheckpointDoTurno::podeDesfazer() const {
  if (estado == "restaurado") return false;
  for (const auto& a : arquivos)
    if (a.foiAlterado() && !a.restaurado) return true;
  return false;
}

} // namespace zerezi

#include "dazudirs/registros.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "data/registros/linha.hpp"

namespace zerezi {
namespace {

using J = nlohmann::ordered_json;

[[noreturn]] void recusarRegistro(std::string_view registro, std::string_view chave, std::string_view porque) {
  throw ErroDeRegistro(std::string(registro) + "." + std::string(chave) + ": " + std::string(porque));
}

const J* campoDoRegistro(const J& mapa, std::string_view chave) {
  auto it = mapa.find(chave);
  if (it == mapa.end() || it->is_null()) return nullptr;
  return &*it;
}

const J& exigirObjetoDoRegistro(const J& mapa, std::string_view registro) {
  if (!mapa.is_object()) throw ErroDeRegistro(std::string(registro) + ": não é um objeto");
  return mapa;
}

std::string textoExigidoDoRegistro(const J& mapa, std::string_view registro, std::string_view chave) {
  const J* v = campoDoRegistro(mapa, chave);
  if (!v || !v->is_string()) recusarRegistro(registro, chave, "texto exigido");
  return v->get<std::string>();
}

std::string textoDoRegistroOu(const J& mapa, std::string_view registro, std::string_view chave, std::string_view padrao) {
  const J* v = campoDoRegistro(mapa, chave);
  if (!v) return std::string(padrao);
  if (!v->is_string()) recusarRegistro(registro, chave, "não é texto");
  return v->get<std::string>();
}

// Ids the service may send as numbers keep their digits.
std::string formaDeTextoDoRegistro(const J& mapa, std::string_view chave) {
  const J* v = campoDoRegistro(mapa, chave);
  if (!v) return {};
  if (v->is_string()) return v->get<std::string>();
  return v->dump();
}

std::int64_t inteiroDoRegistroOu(const J& mapa, std::string_view registro, std::string_view chave) {
  const J* v = campoDoRegistro(mapa, chave);
  if (!v) return 0;
  if (v->is_number_integer()) {
    if (v->is_number_unsigned() && v->get<std::uint64_t>() > std::uint64_t(std::numeric_limits<std::int64_t>::max()))
      recusarRegistro(registro, chave, "fora do alcance");
    return v->get<std::int64_t>();
  }
  if (v->is_number_float()) {
    const double d = v->get<double>();
    if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<std::int64_t>(d);
    recusarRegistro(registro, chave, "não é inteiro");
  }
  recusarRegistro(registro, chave, "não é número");
}

template <typename R>
std::vector<R> listaDoRegistroOu(const J& mapa, std::string_view registro, std::string_view chave) {
  std::vector<R> lista;
  const J* v = campoDoRegistro(mapa, chave);
  if (!v) return lista;
  if (!v->is_array()) recusarRegistro(registro, chave, "não é lista");
  lista.reserve(v->size());
  for (const auto& e : *v) {
    if (!e.is_object()) recusarRegistro(registro, chave, "elemento que não é objeto");
    lista.push_back(R::fromJson(e));
  }
  return lista;
}

template <typename R>
J emLista(const std::vector<R>& lista) {
  J a = J::array();
  for (const auto& r : lista) a.push_back(r.toJson());
  return a;
}

} // namespace

J listaJson(const std::vector<Objetivo>& lista) { return emLista(lista); }
J listaJson(const std::vector<RotinaDaDazudir>& lista) { return emLista(lista); }
J listaJson(const std::vector<AtividadeDaDazudir>& lista) { return emLista(lista); }
J listaJson(const std::vector<Dazudir>& lista) { return emLista(lista); }

AparenciaDaDazudir AparenciaDaDazudir::fromJson(const J& mapa) {
  exigirObjetoDoRegistro(mapa, "aparencia");
  AparenciaDaDazudir a;
  a.tipo = textoDoRegistroOu(mapa, "aparencia", "tipo", a.tipo);
  a.id = textoDoRegistroOu(mapa, "aparencia", "id", a.id);
  a.cor = textoDoRegistroOu(mapa, "aparencia", "cor", a.cor);
  return a;
}

J AparenciaDaDazudir::toJson() const { return J{{"tipo", tipo}, {"id", id}, {"cor", cor}}; }

std::uint32_t corDaAparencia(const AparenciaDaDazudir& aparencia) {
  constexpr std::uint32_t kPadrao = 0xff6574cf;
  std::string hex = aparencia.cor;
  if (auto p = hex.find('#'); p != std::string::npos) hex.erase(p, 1);
  hex = "ff" + hex;
  // Only the low 32 bits count, so longer texts keep their last eight digits.
  std::uint64_t valor = 0;
  for (char c : hex) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return kPadrao;
    valor = (valor << 4) | std::uint64_t(d);
  }
  return static_cast<std::uint32_t>(valor);
}

Objetivo Objetivo::fromJson(const J& mapa) {
  exigirObjetoDoRegistro(mapa, "objetivo");
  Objetivo o;
  o.id = textoExigidoDoRegistro(mapa, "objetivo", "id");
  o.texto = textoExigidoDoRegistro(mapa, "objetivo", "texto");
  const J* f = campoDoRegistro(mapa, "feito");
  o.feito = f && f->is_boolean() && f->get<bool>();
  return o;
}

J Objetivo::toJson() const { return J{{"id", id}, {"texto", texto}, {"feito", feito}}; }

RotinaDaDazudir RotinaDaDazudir::fromJson(const J& mapa) {
  exigirObjetoDoRegistro(mapa, "rotina");
  RotinaDaDazudir r;
  r.id = textoExigidoDoRegistro(mapa, "rotina", "id");
  r.titulo = textoExigidoDoRegistro(mapa, "rotina", "titulo");
  r.instrucao = textoDoRegistroOu(mapa, "rotina", "instrucao", "");
  r.onde = textoDoRegistroOu(mapa, "rotina", "onde", r.onde);
  r.aparelho = formaDeTextoDoRegistro(mapa, "aparelho");
  if (const J* q = campoDoRegistro(mapa, "quando")) {
    if (!q->is_object()) recusarRegistro("rotina", "quando", "não é objeto");
    r.quando = ValorJson(*q);
  }
  const J* a = campoDoRegistro(mapa, "ativa");
  r.ativa = !(a && a->is_boolean() && !a->get<bool>());
  r.ultima = inteiroDoRegistroOu(mapa, "rotina", "ultima");
  r.proxima = inteiroDoRegistroOu(mapa, "rotina", "proxima");
  return r;
}

J RotinaDaDazudir::toJson() const {
  J j = J::object();
  j["id"] = id;
  j["titulo"] = titulo;
  j["instrucao"] = instrucao;
  j["quando"] = quando.json().is_object() ? quando.json() : J::object();
  j["onde"] = onde;
  if (!aparelho.empty()) j["aparelho"] = aparelho;
  j["ativa"] = ativa;
  j["ultima"] = ultima;
  j["proxima"] = proxima;
  return j;
}

AtividadeDaDazudir AtividadeDaDazudir::fromJson(const J& mapa) {
  exigirObjetoDoRegistro(mapa, "atividade");
  AtividadeDaDazudir a;
  a.titulo = textoDoRegistroOu(mapa, "atividade", "titulo", "");
  a.tipo = textoDoRegistroOu(mapa, "atividade", "tipo", a.tipo);
  a.estado = textoDoRegistroOu(mapa, "atividade", "estado", a.estado);
  a.onde = textoDoRegistroOu(mapa, "atividade", "onde", a.onde);
  a.quando = inteiroDoRegistroOu(mapa, "atividade", "quando");
  return a;
}

J AtividadeDaDazudir::toJson() const {
  return J{{"titulo", base::cortarUtf16(titulo, kMaximoDoTitulo)},
           {"tipo", tipo},
           {"estado", estado},
           {"onde", onde},
           {"quando", quando}};
}

Dazudir Dazudir::fromJson(const J& mapa) {
  exigirObjetoDoRegistro(mapa, "dazudir");
  Dazudir d;
  d.id = textoExigidoDoRegistro(mapa, "dazudir", "id");
  d.nome = textoExigidoDoRegistro(mapa, "dazudir", "nome");
  d.estado = textoDoRegistroOu(mapa, "dazudir", "estado", d.estado);
  d.conversaId = formaDeTextoDoRegistro(mapa, "conversa_id");
  if (const J* a = campoDoRegistro(mapa, "aparencia")) {
    if (!a->is_object()) recusarRegistro("dazudir", "aparencia", "não é objeto");
    d.aparencia = AparenciaDaDazudir::fromJson(*a);
  }
  d.ativaDesde = inteiroDoRegistroOu(mapa, "dazudir", "ativa_desde");
  d.criada = inteiroDoRegistroOu(mapa, "dazudir", "criada");
  d.revisao = inteiroDoRegistroOu(mapa, "dazudir", "revisao");
  d.objetivos = listaDoRegistroOu<Objetivo>(mapa, "dazudir", "objetivos");
  d.rotinas = listaDoRegistroOu<RotinaDaDazudir>(mapa, "dazudir", "rotinas");
  d.atividade = listaDoRegistroOu<AtividadeDaDazudir>(mapa, "dazudir", "atividade");
  return d;
}

J Dazudir::toJson() const {
  J j = J::object();
  j["id"] = id;
  j["nome"] = nome;
  j["aparencia"] = aparencia.toJson();
  j["estado"] = estado;
  j["ativa_desde"] = ativaDesde;
  j["criada"] = criada;
  j["revisao"] = revisao;
  j["objetivos"] = listaJson(objetivos);
  j["rotinas"] = listaJson(rotinas);
  j["atividade"] = listaJson(atividade);
  if (!conversaId.empty()) j["conversa_id"] = conversaId;
  return j;
}

std::string jsonDosObjetivos(const std::vector<Objetivo>& objetivos) { return listaJson(objetivos).dump(); }
std::string jsonDasRotinas(const std::vector<RotinaDaDazudir>& rotinas) { return listaJson(rotinas).dump(); }

} // namespace zerezi

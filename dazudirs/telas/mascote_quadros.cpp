#include "dazudirs/telas/mascote_quadros.hpp"

#include <nlohmann/json.hpp>

#include "dazudirs/humor.hpp"

namespace zerezi {

// Unity builds put several files in one unit: these names stay apart.
namespace sala_dos_quadros {
namespace {

struct Folha {
  const nlohmann::json* quadros = nullptr;
  int colunas;
  double lado = 128;
};

Folha lerFolha(const nlohmann::json& objeto, int colunasPadrao) {
  Folha f{.colunas = colunasPadrao};
  if (!objeto.is_object()) return f;
  if (auto it = objeto.find("quadros"); it != objeto.end() && it->is_array()) f.quadros = &*it;
  if (auto it = objeto.find("colunas"); it != objeto.end() && it->is_number_integer() && it->get<long long>() >= 1)
    f.colunas = static_cast<int>(std::min<long long>(it->get<long long>(), 1 << 20));
  if (auto it = objeto.find("quadro"); it != objeto.end() && it->is_number() && it->get<double>() > 0)
    f.lado = it->get<double>();
  return f;
}

std::optional<int> posicao(const Folha& f, const std::string& nome) {
  if (!f.quadros) return std::nullopt;
  for (std::size_t i = 0; i < f.quadros->size(); ++i)
    if ((*f.quadros)[i].is_string() && (*f.quadros)[i].get_ref<const std::string&>() == nome)
      return static_cast<int>(i);
  return std::nullopt;
}

} // namespace
} // namespace sala_dos_quadros
using namespace sala_dos_quadros;

QuadroDaDazudir escolherQuadro(const nlohmann::json& catalogo, bool comExpressoes, HumorDaDazudir humor,
                               DirecaoDaDazudir direcao, PontoDaDazudir olhar) {
  const auto sentido = direcaoDoOlhar(humor, olhar);
  const std::string desejado = sentido ? std::string("olhar_") + nomeDaDirecao(*sentido) : quadroDaExpressao(humor);
  if (comExpressoes && catalogo.is_object() && catalogo.contains("expressoes")) {
    const Folha f = lerFolha(catalogo["expressoes"], 6);
    if (auto i = posicao(f, desejado)) return {desejado, true, *i, f.colunas, f.lado};
  }
  const Folha f = lerFolha(catalogo, 8);
  const std::string nome = quadroDaBase(humor, direcao);
  return {nome, false, posicao(f, nome).value_or(0), f.colunas, f.lado};
}

std::optional<std::string> arquivoDasExpressoes(const nlohmann::json& catalogo, const std::string& id) {
  if (!catalogo.is_object()) return std::nullopt;
  auto e = catalogo.find("expressoes");
  if (e == catalogo.end() || !e->is_object()) return std::nullopt;
  auto a = e->find("arquivo");
  if (a == e->end() || !a->is_string()) return std::nullopt;
  std::string arquivo = a->get<std::string>();
  for (std::size_t p = 0; (p = arquivo.find("{id}", p)) != std::string::npos; p += id.size()) arquivo.replace(p, 4, id);
  return arquivo;
}

} // namespace zerezi

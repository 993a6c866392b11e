// PowerPoint presentations: a title-and-content deck of our own theme, and
// text replacements per slide in any presentation.
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "base/texto.hpp"
#include "core/documentos_office/documentos_office.hpp"
#include "core/documentos_office/ooxml_privado.hpp"

namespace zerezi {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kNsApresentacao =
    "xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\" "
    "xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\"";
constexpr const char* kTipoDeRelacao = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

const char* kGrupoDaArvore =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// A placeholder shape; `posicao` is its frame on the master, empty elsewhere.
std::string pptForma(int id, const std::string& nome, const std::string& ph, const std::string& posicao,
                     const std::string& paragrafos) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + nome +
         "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + ph + "</p:nvPr></p:nvSpPr><p:spPr>" +
         posicao + "</p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" + (paragrafos.empty() ? "<a:p/>" : paragrafos) +
         "</p:txBody></p:sp>";
}

std::string pptParagrafo(const std::string& texto) {
  return "<a:p><a:r><a:rPr lang=\"pt-BR\" dirty=\"0\"/><a:t>" + ooxml::escapar(texto) + "</a:t></a:r></a:p>";
}

std::string pptTextoDe(const Json& v) { return v.is_string() ? v.get<std::string>() : v.dump(); }

// The items of a slide: its list of topics, or one per line of its content.
std::vector<std::string> pptTopicos(const Json& slide) {
  std::vector<std::string> r;
  if (auto it = slide.find("topicos"); it != slide.end() && it->is_array()) {
    for (const auto& t : *it)
      if (std::string s = base::aparar(pptTextoDe(t)); !s.empty()) r.push_back(std::move(s));
    if (!r.empty()) return r;
  }
  if (auto it = slide.find("conteudo"); it != slide.end() && it->is_string()) {
    std::stringstream s(it->get<std::string>());
    for (std::string linha; std::getline(s, linha);) {
      std::string l = base::aparar(linha);
      if (l.starts_with("- ") || l.starts_with("* ")) l = base::aparar(l.substr(2));
      if (l.starts_with("• ")) l = base::aparar(l.substr(std::string("• ").size()));
      if (!l.empty()) r.push_back(std::move(l));
    }
  }
  return r;
}

const char* kTemaDaApresentacao =
    "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"Zerezi\"><a:themeElements>"
    "<a:clrScheme name=\"Zerezi\">"
    "<a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/></a:dk1>"
    "<a:lt1><a:sysClr val=\"window\" lastClr=\"FFFFFF\"/></a:lt1>"
    "<a:dk2><a:srgbClr val=\"1F2937\"/></a:dk2><a:lt2><a:srgbClr val=\"F3F4F6\"/></a:lt2>"
    "<a:accent1><a:srgbClr val=\"2563EB\"/></a:accent1><a:accent2><a:srgbClr val=\"16A34A\"/></a:accent2>"
    "<a:accent3><a:srgbClr val=\"EA580C\"/></a:accent3><a:accent4><a:srgbClr val=\"9333EA\"/></a:accent4>"
    "<a:accent5><a:srgbClr val=\"0891B2\"/></a:accent5><a:accent6><a:srgbClr val=\"DC2626\"/></a:accent6>"
    "<a:hlink><a:srgbClr val=\"2563EB\"/></a:hlink><a:folHlink><a:srgbClr val=\"7C3AED\"/></a:folHlink>"
    "</a:clrScheme>"
    "<a:fontScheme name=\"Zerezi\">"
    "<a:majorFont><a:latin typeface=\"Calibri Light\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont>"
    "<a:minorFont><a:latin typeface=\"Calibri\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont>"
    "</a:fontScheme>"
    "<a:fmtScheme name=\"Zerezi\">"
    "<a:fillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:fillStyleLst>"
    "<a:lnStyleLst><a:ln w=\"6350\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"12700\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln>"
    "<a:ln w=\"19050\"><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill></a:ln></a:lnStyleLst>"
    "<a:effectStyleLst><a:effectStyle><a:effectLst/></a:effectStyle><a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle></a:effectStyleLst>"
    "<a:bgFillStyleLst><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill><a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "</a:bgFillStyleLst>"
    "</a:fmtScheme></a:themeElements></a:theme>";

std::string pptMestre() {
  const std::string titulo = "<a:xfrm><a:off x=\"838200\" y=\"365125\"/><a:ext cx=\"10515600\" cy=\"1325563\"/></a:xfrm>"
                             "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  const std::string corpo = "<a:xfrm><a:off x=\"838200\" y=\"1825625\"/><a:ext cx=\"10515600\" cy=\"4351338\"/></a:xfrm>"
                            "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>";
  return std::string(ooxml::kCabecalhoXml) + "<p:sldMaster " + kNsApresentacao +
         "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
         kGrupoDaArvore + pptForma(2, "Título", "<p:ph type=\"title\"/>", titulo, "") +
         pptForma(3, "Texto", "<p:ph type=\"body\" idx=\"1\"/>", corpo, "") +
         "</p:spTree></p:cSld>"
         "<p:clrMap bg1=\"lt1\" tx1=\"dk1\" bg2=\"lt2\" tx2=\"dk2\" accent1=\"accent1\" accent2=\"accent2\" "
         "accent3=\"accent3\" accent4=\"accent4\" accent5=\"accent5\" accent6=\"accent6\" hlink=\"hlink\" "
         "folHlink=\"folHlink\"/>"
         "<p:sldLayoutIdLst><p:sldLayoutId id=\"2147483649\" r:id=\"rId1\"/></p:sldLayoutIdLst>"
         "<p:txStyles>"
         "<p:titleStyle><a:lvl1pPr algn=\"l\"><a:defRPr sz=\"4000\" b=\"1\"><a:solidFill><a:schemeClr val=\"tx1\"/>"
         "</a:solidFill><a:latin typeface=\"+mj-lt\"/></a:defRPr></a:lvl1pPr></p:titleStyle>"
         "<p:bodyStyle><a:lvl1pPr marL=\"342900\" indent=\"-342900\"><a:spcBef><a:spcPts val=\"1000\"/></a:spcBef>"
         "<a:buFont typeface=\"Arial\"/><a:buChar char=\"•\"/><a:defRPr sz=\"2400\"><a:solidFill>"
         "<a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr>"
         "</p:bodyStyle>"
         "<p:otherStyle><a:defPPr><a:defRPr lang=\"pt-BR\"/></a:defPPr></p:otherStyle>"
         "</p:txStyles></p:sldMaster>";
}

std::string pptLayout() {
  return std::string(ooxml::kCabecalhoXml) + "<p:sldLayout " + kNsApresentacao +
         " type=\"obj\" preserve=\"1\"><p:cSld name=\"Título e conteúdo\"><p:spTree>" + kGrupoDaArvore +
         pptForma(2, "Título", "<p:ph type=\"title\"/>", "", "") +
         pptForma(3, "Conteúdo", "<p:ph idx=\"1\"/>", "", "") +
         "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
}

std::string pptRelacoes(const std::vector<std::pair<std::string, std::string>>& tipoEAlvo) {
  std::string r = std::string(ooxml::kCabecalhoXml) +
                  "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  int i = 0;
  for (const auto& [tipo, alvo] : tipoEAlvo) {
    const std::string t = tipo.find("://") == std::string::npos ? kTipoDeRelacao + tipo : tipo;
    r += "<Relationship Id=\"rId" + std::to_string(++i) + "\" Type=\"" + t + "\" Target=\"" + alvo + "\"/>";
  }
  return r + "</Relationships>";
}

// The slide parts of a presentation in their showing order.
std::vector<std::string> pptSlides(const ooxml::Pacote& pacote, const std::string& apresentacao) {
  pugi::xml_document d;
  ooxml::lerXml(d, pacote.parte(apresentacao), apresentacao);
  const std::string parteRels = ooxml::relacoesDe(apresentacao);
  pugi::xml_document rels;
  ooxml::lerXml(rels, pacote.parte(parteRels), parteRels);
  std::map<std::string, std::string> alvos;
  for (pugi::xml_node r = ooxml::filho(rels.document_element(), "Relationship"); r; r = r.next_sibling())
    alvos[r.attribute("Id").value()] = ooxml::alvoRelativo(apresentacao, r.attribute("Target").value());
  std::vector<std::string> r;
  for (pugi::xml_node s = ooxml::filho(ooxml::filho(d.document_element(), "sldIdLst"), "sldId"); s;
       s = s.next_sibling()) {
    if (ooxml::nomeLocal(s) != "sldId") continue;
    for (auto a : s.attributes()) {
      if (!std::string_view(a.name()).ends_with(":id")) continue;
      if (auto it = alvos.find(a.value()); it != alvos.end() && pacote.tem(it->second)) r.push_back(it->second);
    }
  }
  return r;
}

// The slide number of a replacement; none when it names no slide.
std::optional<long long> pptNumeroDoSlide(const Json& s) {
  auto it = s.find("slide");
  if (it == s.end() || it->is_null()) return std::nullopt;
  long long n = 0;
  bool valido = false;
  if (it->is_number_integer()) {
    n = it->get<long long>();
    valido = true;
  } else if (it->is_number_float() && std::isfinite(it->get<double>())) {
    n = static_cast<long long>(std::trunc(it->get<double>()));
    valido = true;
  } else if (it->is_string()) {
    const std::string t = base::aparar(it->get<std::string>());
    try {
      std::size_t fim = 0;
      n = std::stoll(t, &fim);
      valido = fim == t.size();
    } catch (const std::exception&) {
      valido = false;
    }
  }
  if (!valido || n < 1) throw std::runtime_error("slide precisa ser um inteiro maior que zero.");
  return n;
}

} // namespace

std::string DocumentosOffice::criarPowerPoint(const nlohmann::ordered_json& slides, const std::string& titulo) {
  if (!slides.is_array() || slides.empty()) throw std::runtime_error("A apresentação precisa de pelo menos um slide.");
  ooxml::Pacote p;
  const std::string cab = ooxml::kCabecalhoXml;
  const std::string tipo = "application/vnd.openxmlformats-officedocument.presentationml.";
  std::string tipos = cab + "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" "
                            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                            "<Override PartName=\"/ppt/presentation.xml\" ContentType=\"" +
                      tipo + "presentation.main+xml\"/>"
                             "<Override PartName=\"/ppt/slideMasters/slideMaster1.xml\" ContentType=\"" +
                      tipo + "slideMaster+xml\"/>"
                             "<Override PartName=\"/ppt/slideLayouts/slideLayout1.xml\" ContentType=\"" +
                      tipo + "slideLayout+xml\"/>"
                             "<Override PartName=\"/ppt/theme/theme1.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.theme+xml\"/>"
                             "<Override PartName=\"/docProps/core.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-package.core-properties+xml\"/>"
                             "<Override PartName=\"/docProps/app.xml\" "
                             "ContentType=\"application/vnd.openxmlformats-officedocument.extended-properties+xml\"/>";
  // PowerPoint expects the three property parts even when they say nothing.
  for (const char* parte : {"presProps", "viewProps", "tableStyles"})
    tipos += "<Override PartName=\"/ppt/" + std::string(parte) + ".xml\" ContentType=\"" + tipo + parte + "+xml\"/>";
  std::vector<std::pair<std::string, std::string>> relacoes{{"slideMaster", "slideMasters/slideMaster1.xml"},
                                                            {"theme", "theme/theme1.xml"},
                                                            {"presProps", "presProps.xml"},
                                                            {"viewProps", "viewProps.xml"},
                                                            {"tableStyles", "tableStyles.xml"}};
  std::string ids;
  int numero = 0;
  for (const auto& slide : slides) {
    ++numero;
    if (!slide.is_object()) throw std::runtime_error("Cada slide precisa ser um objeto.");
    const auto itTitulo = slide.find("titulo");
    const std::string tituloDoSlide = itTitulo != slide.end() && !itTitulo->is_null() ? pptTextoDe(*itTitulo) : "";
    const auto topicos = pptTopicos(slide);
    std::string corpo;
    for (const auto& t : topicos) corpo += pptParagrafo(t);
    std::string formas = pptForma(2, "Título " + std::to_string(numero), "<p:ph type=\"title\"/>", "",
                                  tituloDoSlide.empty() ? "" : pptParagrafo(tituloDoSlide));
    if (!corpo.empty()) formas += pptForma(3, "Conteúdo " + std::to_string(numero), "<p:ph idx=\"1\"/>", "", corpo);
    const std::string nome = "slide" + std::to_string(numero) + ".xml";
    p.por("ppt/slides/" + nome, cab + "<p:sld " + kNsApresentacao + "><p:cSld><p:spTree>" + kGrupoDaArvore + formas +
                                    "</p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>");
    p.por("ppt/slides/_rels/" + nome + ".rels", pptRelacoes({{"slideLayout", "../slideLayouts/slideLayout1.xml"}}));
    tipos += "<Override PartName=\"/ppt/slides/" + nome + "\" ContentType=\"" + tipo + "slide+xml\"/>";
    relacoes.emplace_back("slide", "slides/" + nome);
    ids += "<p:sldId id=\"" + std::to_string(255 + numero) + "\" r:id=\"rId" + std::to_string(relacoes.size()) +
           "\"/>";
  }
  p.por("[Content_Types].xml", tipos + "</Types>");
  p.por("_rels/.rels",
        pptRelacoes({{"officeDocument", "ppt/presentation.xml"},
                     {"http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties",
                      "docProps/core.xml"},
                     {"extended-properties", "docProps/app.xml"}}));
  p.por("ppt/presentation.xml",
        cab + "<p:presentation " + kNsApresentacao +
            " saveSubsetFonts=\"1\"><p:sldMasterIdLst><p:sldMasterId id=\"2147483648\" r:id=\"rId1\"/>"
            "</p:sldMasterIdLst><p:sldIdLst>" +
            ids +
            "</p:sldIdLst><p:sldSz cx=\"12192000\" cy=\"6858000\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>"
            "</p:presentation>");
  p.por("ppt/_rels/presentation.xml.rels", pptRelacoes(relacoes));
  p.por("ppt/slideMasters/slideMaster1.xml", pptMestre());
  p.por("ppt/slideMasters/_rels/slideMaster1.xml.rels",
        pptRelacoes({{"slideLayout", "../slideLayouts/slideLayout1.xml"}, {"theme", "../theme/theme1.xml"}}));
  p.por("ppt/slideLayouts/slideLayout1.xml", pptLayout());
  p.por("ppt/slideLayouts/_rels/slideLayout1.xml.rels",
        pptRelacoes({{"slideMaster", "../slideMasters/slideMaster1.xml"}}));
  p.por("ppt/theme/theme1.xml", cab + kTemaDaApresentacao);
  p.por("ppt/presProps.xml", cab + "<p:presentationPr " + kNsApresentacao + "/>");
  p.por("ppt/viewProps.xml", cab + "<p:viewPr " + kNsApresentacao + "/>");
  p.por("ppt/tableStyles.xml", cab + "<a:tblStyleLst xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" "
                                     "def=\"{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}\"/>");
  p.por("docProps/core.xml", ooxml::propriedadesDoNucleo(titulo));
  p.por("docProps/app.xml", ooxml::propriedadesDoAplicativo());
  return p.gravar();
}

std::string DocumentosOffice::editarPowerPoint(const std::string& bytes, const nlohmann::ordered_json& substituicoes) {
  if (!substituicoes.is_array() || substituicoes.empty())
    throw std::runtime_error("Nenhuma substituição para fazer na apresentação.");
  ooxml::Pacote pacote = ooxml::Pacote::ler(bytes);
  const std::string apresentacao = ooxml::parteRaiz(pacote, "ppt/presentation.xml");
  if (!pacote.tem(apresentacao)) throw std::runtime_error("O arquivo não é uma apresentação PowerPoint (.pptx).");
  const auto slides = pptSlides(pacote, apresentacao);
  std::map<std::size_t, std::unique_ptr<pugi::xml_document>> abertos;
  auto slideAberto = [&](std::size_t i) -> pugi::xml_document& {
    auto& d = abertos[i];
    if (!d) {
      d = std::make_unique<pugi::xml_document>();
      ooxml::lerXml(*d, pacote.parte(slides[i]), slides[i]);
    }
    return *d;
  };

  for (const auto& s : substituicoes) {
    if (!s.is_object()) throw std::runtime_error("Cada substituição precisa ser um objeto.");
    const auto numero = pptNumeroDoSlide(s);
    if (numero && *numero > static_cast<long long>(slides.size()))
      throw std::runtime_error("A apresentação tem " + std::to_string(slides.size()) + " slides; o slide " +
                               std::to_string(*numero) + " não existe.");
    const auto itAntigo = s.find("antigo");
    const std::string antigo = itAntigo != s.end() && itAntigo->is_string() ? itAntigo->get<std::string>() : "";
    if (antigo.empty()) throw std::runtime_error("Cada substituição precisa de um texto em antigo.");
    const auto itNovo = s.find("novo");
    const std::string novo = itNovo != s.end() && itNovo->is_string() ? itNovo->get<std::string>() : "";
    int trocas = 0;
    for (std::size_t i = 0; i < slides.size(); ++i) {
      if (numero && static_cast<long long>(i + 1) != *numero) continue;
      trocas += ooxml::trocarNosParagrafos(slideAberto(i).document_element(), antigo, novo, false);
    }
    if (trocas == 0)
      throw std::runtime_error(numero ? "Texto não encontrado no slide " + std::to_string(*numero) + ": \"" + antigo +
                                            "\"."
                                      : "Texto não encontrado na apresentação: \"" + antigo + "\".");
  }
  for (const auto& [i, d] : abertos) pacote.por(slides[i], ooxml::gravarXml(*d));
  return pacote.gravar();
}

} // namespace zerezi

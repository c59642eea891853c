/*
 * Reads a file's pictures from whichever tag keeps them and writes a list of pictures into one
 * target. It translates each format's own record (ID3v2 APIC frames, MP4 covr items, FLAC picture
 * blocks, Vorbis comment pictures, WMA attributes) to and from the shared Picture struct.
 * readPictures takes the first branch that matches the file. writePictures dispatches on the
 * Target from resolve: for the targets that keep pictures it removes the old ones and adds the
 * given ones, so an empty list clears them. coversOf turns the record's covers into such a list.
 */
#include "engine/tags/MetadataPictures.h"

#include <taglib/aifffile.h>
#include <taglib/asffile.h>
#include <taglib/attachedpictureframe.h>
#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/mp4file.h>
#include <taglib/mpegfile.h>
#include <taglib/oggfile.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace kelvara::metadata_detail
{

namespace
{

// Gives the ID3v2 tag of an MPEG or WAV file only when one is present, so such a file without it
// yields no pictures. For AIFF the library's tag() is its ID3v2 tag and is returned as it is.
TagLib::ID3v2::Tag *id3v2Of(TagLib::File *f)
{
    if (auto *mpeg = dynamic_cast<TagLib::MPEG::File *>(f))
        return mpeg->hasID3v2Tag() ? mpeg->ID3v2Tag() : nullptr;
    if (auto *wav = dynamic_cast<TagLib::RIFF::WAV::File *>(f))
        return wav->hasID3v2Tag() ? wav->ID3v2Tag() : nullptr;
    if (auto *aiff = dynamic_cast<TagLib::RIFF::AIFF::File *>(f))
        return aiff->tag();
    return nullptr;
}

// Keeps the numeric picture type unchanged, so 3 stays front cover across formats.
Picture fromFlac(const TagLib::FLAC::Picture *p)
{
    return {qbytes(p->data()), qs(p->mimeType()), static_cast<int>(p->type()),
            qs(p->description())};
}

// The new picture is handed to addPicture of a FLAC file or Xiph comment, which takes ownership of
// it.
TagLib::FLAC::Picture *toFlac(const Picture &p)
{
    auto *fp = new TagLib::FLAC::Picture;
    fp->setData(bytes(p.data));
    fp->setMimeType(ts(p.mime));
    fp->setType(static_cast<TagLib::FLAC::Picture::Type>(p.type));
    fp->setDescription(ts(p.description));
    return fp;
}

} // namespace

Pictures readPictures(TagLib::File *f)
{
    Pictures out;
    // Frames listed under APIC that are not attached-picture frames are skipped.
    if (auto *id3 = id3v2Of(f)) {
        for (auto *frame : id3->frameList("APIC")) {
            if (auto *p = dynamic_cast<TagLib::ID3v2::AttachedPictureFrame *>(frame))
                out.push_back({qbytes(p->picture()), qs(p->mimeType()), static_cast<int>(p->type()),
                               qs(p->description())});
        }
    } else if (auto *mp4 = dynamic_cast<TagLib::MP4::File *>(f)) {
        if (mp4->tag() && mp4->tag()->contains("covr")) {
            for (const auto &c : mp4->tag()->item("covr").toCoverArtList()) {
                // covr keeps only a format code, so the MIME type is rebuilt from it, with JPEG
                // for any code not listed. Each cover gets type 3 and no description, as the item
                // holds neither.
                const char *mime = c.format() == TagLib::MP4::CoverArt::PNG   ? "image/png"
                                   : c.format() == TagLib::MP4::CoverArt::BMP ? "image/bmp"
                                   : c.format() == TagLib::MP4::CoverArt::GIF ? "image/gif"
                                                                              : "image/jpeg";
                out.push_back({qbytes(c.data()), mime, 3, {}});
            }
        }
    } else if (auto *flac = dynamic_cast<TagLib::FLAC::File *>(f)) {
        for (const auto *p : flac->pictureList())
            out.push_back(fromFlac(p));
    } else if (auto *xiph = dynamic_cast<TagLib::Ogg::XiphComment *>(f->tag())) {
        // Reached for files whose tag() is a Xiph comment, such as Ogg Vorbis or Opus; FLAC files
        // were taken above through their own picture blocks.
        for (const auto *p : xiph->pictureList())
            out.push_back(fromFlac(p));
    } else if (auto *asf = dynamic_cast<TagLib::ASF::File *>(f)) {
        if (asf->tag() && asf->tag()->contains("WM/Picture")) {
            for (const auto &a : asf->tag()->attribute("WM/Picture")) {
                const TagLib::ASF::Picture p = a.toPicture();
                // Attributes that do not decode to a valid picture are dropped.
                if (p.isValid())
                    out.push_back({qbytes(p.picture()), qs(p.mimeType()),
                                   static_cast<int>(p.type()), qs(p.description())});
            }
        }
    }
    return out;
}

void writePictures(TagLib::File *f, Target t, const Pictures &pics)
{
    switch (t) {
    case Target::MpegID3v2:
    case Target::WavID3v2:
    case Target::AiffID3v2: {
        // For MPEG, tagOf creates the ID3v2 tag if missing; for WAV and AIFF the tag is taken as
        // it is, and when null nothing is changed.
        auto *id3 = static_cast<TagLib::ID3v2::Tag *>(tagOf(f, t));
        if (!id3)
            return;
        // Old APIC frames go first so the list replaces the pictures; each new frame is owned by
        // the tag after addFrame.
        id3->removeFrames("APIC");
        for (const auto &p : pics) {
            auto *frame = new TagLib::ID3v2::AttachedPictureFrame;
            frame->setPicture(bytes(p.data));
            frame->setMimeType(ts(p.mime));
            frame->setType(static_cast<TagLib::ID3v2::AttachedPictureFrame::Type>(p.type));
            frame->setDescription(ts(p.description));
            id3->addFrame(frame);
        }
        return;
    }
    case Target::MP4: {
        auto *tag = static_cast<TagLib::MP4::Tag *>(tagOf(f, t));
        TagLib::MP4::CoverArtList list;
        for (const auto &p : pics) {
            // The reverse of the mapping in readPictures; any other MIME type is stored as JPEG.
            const auto fmt = p.mime == "image/png"   ? TagLib::MP4::CoverArt::PNG
                             : p.mime == "image/bmp" ? TagLib::MP4::CoverArt::BMP
                             : p.mime == "image/gif" ? TagLib::MP4::CoverArt::GIF
                                                     : TagLib::MP4::CoverArt::JPEG;
            list.append(TagLib::MP4::CoverArt(fmt, bytes(p.data)));
        }
        // An empty list removes the covr item rather than writing an empty one.
        if (list.isEmpty())
            tag->removeItem("covr");
        else
            tag->setItem("covr", TagLib::MP4::Item(list));
        return;
    }
    case Target::FlacXiph: {
        auto *flac = static_cast<TagLib::FLAC::File *>(f);
        // FLAC pictures are metadata blocks of the file, not of its Xiph comment, so they are
        // replaced through the file.
        flac->removePictures();
        for (const auto &p : pics)
            flac->addPicture(toFlac(p));
        return;
    }
    case Target::OggXiph: {
        // resolve gives OggXiph only when f->tag() is a Xiph comment, which this cast relies on.
        auto *xiph = static_cast<TagLib::Ogg::XiphComment *>(f->tag());
        xiph->removeAllPictures();
        for (const auto &p : pics)
            xiph->addPicture(toFlac(p));
        return;
    }
    case Target::ASF: {
        auto *tag = static_cast<TagLib::ASF::Tag *>(f->tag());
        tag->removeItem("WM/Picture");
        for (const auto &p : pics) {
            TagLib::ASF::Picture ap;
            ap.setPicture(bytes(p.data));
            ap.setMimeType(ts(p.mime));
            ap.setType(static_cast<TagLib::ASF::Picture::Type>(p.type));
            ap.setDescription(ts(p.description));
            tag->addAttribute("WM/Picture", TagLib::ASF::Attribute(ap));
        }
        return;
    }
    // ID3v1, APE, WAV INFO and Generic targets keep no pictures here and are left unchanged.
    default:
        return;
    }
}

Pictures coversOf(const TTagRec &rec)
{
    Pictures pics;
    // With both covers, the JPEG gets an empty description and the PNG "PNG"; with only a PNG, its
    // description is empty.
    if (!rec.CoverJpg.isEmpty())
        pics.push_back({rec.CoverJpg, "image/jpeg", 3, {}});
    // ID3v2 wants the descriptions of pictures of one type to differ.
    if (!rec.CoverPng.isEmpty())
        pics.push_back({rec.CoverPng, "image/png", 3, pics.empty() ? QString() : "PNG"});
    return pics;
}

} // namespace kelvara::metadata_detail

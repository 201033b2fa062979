# Lists what Perl's Spreadsheet::ParseExcel reads in a workbook, one fact per
# line, for the tests to compare with what was written.
use strict;
use warnings;
use Spreadsheet::ParseExcel;
use Encode qw(decode);

binmode STDOUT, ':encoding(UTF-8)';
my $parser = Spreadsheet::ParseExcel->new();
my $book = $parser->parse($ARGV[0]);
die "parse: " . $parser->error() . "\n" unless defined $book;
for my $sheet ($book->worksheets()) {
    print "sheet\t", $sheet->get_name(), "\n";
    my ($rmin, $rmax) = $sheet->row_range();
    my ($cmin, $cmax) = $sheet->col_range();
    for my $r ($rmin .. $rmax) {
        for my $c ($cmin .. $cmax) {
            my $cell = $sheet->get_cell($r, $c);
            next unless $cell;
            my $value = $cell->unformatted() // '';
            # Texts stored two bytes a character come back as raw UCS-2.
            $value = decode('UCS-2BE', $value) if ($cell->{Code} // '') eq 'ucs2';
            next if $value eq '' && $cell->type() ne 'Text';
            my $font = $cell->get_format()->{Font};
            print "cell\t$r\t$c\t", $cell->type(), "\t", $value, "\n";
            print "font\t$r\t$c\t$font->{Name}\t$font->{Height}\t$font->{Bold}\t$font->{Italic}\n";
        }
    }
    my $widths = $sheet->get_col_widths();
    if ($widths) {
        for my $c (0 .. $#$widths) {
            printf "width\t%d\t%.4f\n", $c, $widths->[$c] if defined $widths->[$c];
        }
    }
    print "header\t", ($sheet->get_header() // ''), "\n";
    print "footer\t", ($sheet->get_footer() // ''), "\n";
    print "portrait\t", $sheet->is_portrait(), "\n";
    my $area = $book->{PrintArea}[ $sheet->sheet_num() ];
    if ($area) {
        print "printarea\t", join(":", @$_), "\n" for @$area;
    }
    my $titles = $book->{PrintTitle}[ $sheet->sheet_num() ];
    if ($titles) {
        print "titlerows\t", join(":", @$_), "\n" for @{ $titles->{Row} };
        print "titlecols\t", join(":", @$_), "\n" for @{ $titles->{Column} };
    }
}
